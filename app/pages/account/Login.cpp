#include "Login.h"

#include "AccountForm.h"
#include "ForgotPassword.h"
#include "LoginState.h"
#include "controls/PassInputFieldContainer.h"
#include "controls/SimpleButton.h"
#include "controls/SimpleButtonBorder.h"
#include "controls/SimpleInputFieldContainer.h"
#include "generated/S.h"
#include "main/Router.h"
#include "main/Routes.h"
#include "pages/common/DownloadLinks.h"
#include "pages/common/Labels.h"
#include "pages/start/LanguageToggle.h"
#include "theme/SnackBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

Login::Login(QWidget *parent)
    : Screen(parent)
    , m_state(new LoginState(this))
    , m_form(new AccountForm(this))
    , m_title(textLabel(QString(), TextStyle::HeadlineLarge))
    , m_loginField(new SimpleInputFieldContainer([this](const QString &t) { m_login = t; }, QString(),
                                                 QStringLiteral("login")))
    , m_passField(new PassInputFieldContainer([this](const QString &t) { m_pass = t; }, QString()))
    , m_action(new SimpleButton(QString(), nullptr, 200, 45, 20))
    , m_register(new SimpleButtonBorder(
          QString(),
          [] {
              if (Router *r = Router::instance())
                  r->push(Locations::registration());
          },
          30))
    , m_forgot(new SimpleButtonBorder(
          QString(),
          [] {
              // The recovery closes itself; a changed password brings the user back here.
              if (Router *r = Router::instance())
                  r->pushScreen(new ForgotPassword, QStringLiteral("ForgotPassword"));
          },
          30))
    , m_toggle(new LanguageToggle)
    , m_info(new SimpleButtonBorder(
          QString(),
          [] {
              if (Router *r = Router::instance())
                  r->push(Locations::information());
          },
          45))
    , m_links(new DownloadLinks) {
    setObjectName(QStringLiteral("Login"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setObjectName(QStringLiteral("loginTitle"));
    m_loginField->setObjectName(QStringLiteral("loginField"));
    m_passField->setObjectName(QStringLiteral("passField"));
    m_action->setObjectName(QStringLiteral("loginButton"));
    m_register->setObjectName(QStringLiteral("registerButton"));
    m_forgot->setObjectName(QStringLiteral("forgotButton"));
    m_info->setObjectName(QStringLiteral("infoButton"));
    m_action->setAction([this] { submit(); });

    auto *pair = new QHBoxLayout;
    pair->setSpacing(10);
    pair->addWidget(m_register);
    pair->addWidget(m_forgot);

    QVBoxLayout *column = m_form->column();
    column->addWidget(m_title);
    column->addSpacing(6);
    column->addWidget(m_loginField);
    column->addWidget(m_passField);
    column->addWidget(m_action, 0, Qt::AlignHCenter);
    column->addLayout(pair);
    column->addWidget(m_toggle, 0, Qt::AlignHCenter);
    column->addWidget(m_info, 0, Qt::AlignHCenter);
    column->addWidget(m_links);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_form);

    // Enter in either field signs in; Tab walks the form top to bottom.
    connect(m_loginField->lineEdit(), &QLineEdit::returnPressed, this, &Login::submit);
    connect(m_passField->lineEdit(), &QLineEdit::returnPressed, this, &Login::submit);
    setTabOrder(m_loginField->lineEdit(), m_passField->lineEdit());
    setTabOrder(m_passField->lineEdit(), m_action);
    setTabOrder(m_action, m_register);
    setTabOrder(m_register, m_forgot);
    connect(m_state, &LoginState::changed, this, &Login::updateButton);
    connect(m_state, &LoginState::signedInNow, this, [this] {
        if (m_staysOnSignIn) {
            emit signedIn();
            return;
        }
        QTimer::singleShot(0, [] {
            if (Router *r = Router::instance())
                r->go(Locations::index());
        });
    });
    showNotices(m_state, this);
    setFirstField(m_loginField->lineEdit());
    rebuild();
}

// Goes through updateButton() for the action's text, which depends on the login state as well as
// the language: a language change during a sign-in must not turn the waiting text back into the
// login one.
void Login::rebuild() {
    const S &s = S::of(this);
    m_title->setText(s.entry());
    m_loginField->setLabel(s.login());
    m_passField->setLabel(s.pass());
    m_register->setText(s.register_());
    m_forgot->setText(s.forgot_pass());
    m_info->setText(s.information());
    m_form->rebuild();
    updateButton();
}

void Login::submit() {
    // One sign-in at a time; after success the screen is on its way out (the state holds).
    m_state->submit(m_login, m_pass);
}

// Waiting changes only the text, as LoginState ignores further presses; success hides the button.
// After an error neither holds, so the login text is back and the user can try again.
void Login::updateButton() {
    m_action->setText(m_state->waiting() ? S::of(this).waiting() : S::of(this).login());
    m_action->setVisible(!m_state->signedIn());
    m_action->update();
}
