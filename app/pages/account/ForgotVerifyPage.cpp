#include "ForgotVerifyPage.h"

#include "UpdatePassword.h"
#include "generated/S.h"
#include "main/Router.h"
#include "theme/SnackBar.h"

#include <QPointer>

ForgotVerifyPage::ForgotVerifyPage(const QString &mail, QWidget *parent)
    : CodePage(CodePageState::Flow::Forgot, mail, parent) {
    setObjectName(QStringLiteral("forgotVerifyPage"));
    connect(state(), &CodePageState::tokenReceived, this,
            [this](const QString &token) { openUpdatePassword(token); });
    rebuild();
}

QString ForgotVerifyPage::contactWord() const {
    return S::of(this).email();
}

QCoro::Task<> ForgotVerifyPage::openUpdatePassword(QString token) {
    QPointer<ForgotVerifyPage> self(this);
    QPointer<Router> router = Router::instance();
    if (!router)
        co_return;
    ShowSnackBar(S::of(this).successfully(), 3, SnackBarKind::Success);
    const QVariant changed =
        co_await router->pushScreen(new UpdatePassword(token), QStringLiteral("UpdatePassword"));
    if (!self || !router)
        co_return;
    // The password is set: the recovery closes as a whole.
    if (changed.typeId() == QMetaType::Bool && changed.toBool() && router->currentScreen() == this)
        router->pop(true);
}
