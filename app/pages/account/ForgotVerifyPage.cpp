/*
 * Adds the recovery flow's ending to the shared code page: the token of a right code goes into a
 * new UpdatePassword page, and that page's result true is passed on by closing this one with true.
 */
#include "ForgotVerifyPage.h"

#include "UpdatePassword.h"
#include "generated/S.h"
#include "main/Router.h"
#include "theme/SnackBar.h"

ForgotVerifyPage::ForgotVerifyPage(const QString &mail, QWidget *parent)
    : CodePage(CodePageState::Flow::Forgot, mail, parent) {
    setObjectName(QStringLiteral("forgotVerifyPage"));
    connect(state(), &CodePageState::tokenReceived, this,
            [this](const QString &token) { openUpdatePassword(token); });
    // Called here and not in the CodePage constructor, where contactWord() is still pure virtual
    // and calling it would be undefined.
    rebuild();
}

QString ForgotVerifyPage::contactWord() const {
    return S::of(this).email();
}

void ForgotVerifyPage::openUpdatePassword(const QString &token) {
    Router *router = Router::instance();
    if (!router)
        return;
    ShowSnackBar(S::of(this).successfully(), 3, SnackKind::Success);
    QCoro::connect(router->pushScreen(new UpdatePassword(token), QStringLiteral("UpdatePassword")), this,
                   [this](const QVariant &changed) {
                       // The password is set: the recovery closes as a whole.
                       Router *router = Router::instance();
                       // Leaving UpdatePassword without a true result keeps this page open with
                       // its form.
                       if (router && changed.typeId() == QMetaType::Bool && changed.toBool() &&
                           router->currentScreen() == this)
                           router->pop(true);
                   });
}
