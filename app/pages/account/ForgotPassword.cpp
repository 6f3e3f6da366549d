/*
 * Collects the address, passes it to a new ForgotVerifyPage and waits for that page's result. The
 * button and Enter both end in restoreAccess(), which pushes the page and attaches a continuation
 * to the router's task. A result of true closes this screen with true as well, so success travels
 * down the stack one screen at a time.
 */
#include "ForgotPassword.h"

#include "AccountForm.h"
#include "ForgotVerifyPage.h"
#include "RecoveryFrame.h"
#include "controls/SimpleButton.h"
#include "controls/SimpleInputFieldContainer.h"
#include "controls/TextEditingController.h"
#include "generated/S.h"
#include "main/Router.h"
#include "pages/common/Labels.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

ForgotPassword::ForgotPassword(QWidget *parent)
    : Screen(parent)
    , m_frame(new RecoveryFrame(this))
    , m_title(textLabel(QString(), TextStyle::HeadlineLarge))
    , m_mail(new SimpleInputFieldContainer(nullptr, QString(), QStringLiteral("email")))
    , m_button(new SimpleButton(QString(), nullptr, 200, 45, 20))
    , m_form(RecoveryFrame::form()) {
    setObjectName(QStringLiteral("forgotPassword"));
    m_title->setObjectName(QStringLiteral("forgotTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    m_mail->setObjectName(QStringLiteral("mailField"));
    m_mail->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    m_button->setObjectName(QStringLiteral("restoreButton"));
    m_button->setAction([this] { restoreAccess(); });

    m_frame->body()->addWidget(m_form, 1);
    QVBoxLayout *column = m_form->column();
    column->addWidget(m_title);
    column->addSpacing(8);
    column->addWidget(m_mail);
    column->addSpacing(8);
    column->addWidget(m_button, 0, Qt::AlignHCenter);

    connect(m_mail->lineEdit(), &QLineEdit::returnPressed, this, [this] { restoreAccess(); });
    setTabOrder(m_mail->lineEdit(), m_button);
    setFirstField(m_mail->lineEdit());
    rebuild();
}

QString ForgotPassword::mail() const {
    return m_mail->controller()->text();
}

void ForgotPassword::rebuild() {
    const S &s = S::of(this);
    m_title->setText(s.forgot_pass());
    m_mail->setLabel(s.email());
    m_button->setText(s.restore_access());
    m_button->update();
    m_form->rebuild();
}

void ForgotPassword::restoreAccess() {
    Router *router = Router::instance();
    // Only the screen on top may push: a second Enter or click, once the code page stands above
    // this one, opens no second page and so requests no second code.
    if (!router || router->currentScreen() != this)
        return;
    QCoro::connect(router->pushScreen(new ForgotVerifyPage(mail()), QStringLiteral("ForgotVerifyPage")), this,
                   [this](const QVariant &changed) {
                       // This runs when the code page has closed, so the router is looked up
                       // again. A page left without a result gives a variant that is not a Bool,
                       // and the user stays here with the typed address intact. With this as
                       // context, QCoro drops the call if the screen is gone by then.
                       Router *router = Router::instance();
                       if (router && changed.typeId() == QMetaType::Bool && changed.toBool() &&
                           router->currentScreen() == this)
                           router->pop(true);
                   });
}
