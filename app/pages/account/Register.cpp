/*
 * Builds the registration form and ties it to RegisterState. Each field gets a callback that
 * stores its value in a string member, and submit() hands those six members over without checking
 * them. Enter in a text field and the action button both lead to submit(); the registered() signal
 * that may follow sends the router to the index location. The widgets are created without texts,
 * which rebuild() fills in, so the constructor calls it last.
 */
#include "Register.h"

#include "AccountForm.h"
#include "RegisterState.h"
#include "controls/PassInputFieldContainer.h"
#include "controls/SimpleButton.h"
#include "controls/SimpleButtonBorder.h"
#include "controls/SimpleInputFieldContainer.h"
#include "generated/S.h"
#include "main/Router.h"
#include "main/Routes.h"
#include "theme/AppBar.h"
#include "theme/SnackBar.h"
#include "widgets/CountryField.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

// The country callback runs only when the user picks an entry, so until then m_country keeps its
// default. That default, RU, has to equal the first code in CountryField, which is the entry the
// combo box shows at the start.
Register::Register(QWidget *parent)
    : Screen(parent)
    , m_state(new RegisterState(this))
    , m_bar(new AppBar(this))
    , m_form(new AccountForm(this))
    , m_loginField(new SimpleInputFieldContainer([this](const QString &t) { m_login = t; }, QString(),
                                                 QStringLiteral("login")))
    , m_nameField(new SimpleInputFieldContainer([this](const QString &t) { m_name = t; }, QString(),
                                                QStringLiteral("person")))
    , m_emailField(new SimpleInputFieldContainer([this](const QString &t) { m_email = t; }, QString(),
                                                 QStringLiteral("email")))
    , m_countryField(new CountryField([this](const QString &code) { m_country = code; }))
    , m_passField(new PassInputFieldContainer([this](const QString &t) { m_pass = t; }, QString()))
    , m_repeatField(new PassInputFieldContainer([this](const QString &t) { m_repeat = t; }, QString()))
    , m_action(new SimpleButton(QString(), nullptr, 200, 45, 20))
    , m_back(new SimpleButtonBorder(
          QString(),
          [] {
              if (Router *r = Router::instance())
                  r->pop();
          },
          45)) {
    setObjectName(QStringLiteral("Register"));
    m_loginField->setObjectName(QStringLiteral("loginField"));
    m_nameField->setObjectName(QStringLiteral("nameField"));
    m_emailField->setObjectName(QStringLiteral("emailField"));
    m_countryField->setObjectName(QStringLiteral("countryField"));
    m_passField->setObjectName(QStringLiteral("passField"));
    m_repeatField->setObjectName(QStringLiteral("repeatField"));
    m_action->setObjectName(QStringLiteral("registerButton"));
    m_back->setObjectName(QStringLiteral("backToLogin"));
    m_action->setAction([this] { submit(); });
    m_form->setAlignment(Qt::AlignTop);

    QVBoxLayout *column = m_form->column();
    for (QWidget *w : std::initializer_list<QWidget *>{m_loginField, m_nameField, m_emailField,
                                                       m_countryField, m_passField, m_repeatField})
        column->addWidget(w);
    column->addWidget(m_action, 0, Qt::AlignHCenter);
    column->addWidget(m_back, 0, Qt::AlignHCenter);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(m_form, 1);

    for (SimpleInputFieldContainer *field : std::initializer_list<SimpleInputFieldContainer *>{
             m_loginField, m_nameField, m_emailField, m_passField, m_repeatField})
        connect(field->lineEdit(), &QLineEdit::returnPressed, this, &Register::submit);
    // Each call places the second widget right after the first, so the pairs must form one
    // unbroken chain from top to bottom: the second of one call is the first of the next.
    setTabOrder(m_loginField->lineEdit(), m_nameField->lineEdit());
    setTabOrder(m_nameField->lineEdit(), m_emailField->lineEdit());
    setTabOrder(m_emailField->lineEdit(), m_countryField->comboBox());
    setTabOrder(m_countryField->comboBox(), m_passField->lineEdit());
    setTabOrder(m_passField->lineEdit(), m_repeatField->lineEdit());
    setTabOrder(m_repeatField->lineEdit(), m_action);
    setTabOrder(m_action, m_back);
    connect(m_state, &RegisterState::registered, this, [] {
        // The zero timer lets the signal's handlers return before the router changes screens. The
        // inner lambda captures nothing, so it still works if this screen is gone by then.
        QTimer::singleShot(0, [] {
            if (Router *r = Router::instance())
                r->go(Locations::index());
        });
    });
    showNotices(m_state, this);
    setFirstField(m_loginField->lineEdit());
    rebuild();
}

void Register::rebuild() {
    const S &s = S::of(this);
    m_bar->setTitle(s.register_());
    m_loginField->setLabel(s.login());
    m_nameField->setLabel(s.name());
    m_emailField->setLabel(s.email());
    m_countryField->rebuild();
    m_passField->setLabel(s.pass());
    m_repeatField->setLabel(s.pass_repeat());
    m_action->setText(s.register_());
    m_action->update();
    // The same text labels the login field above, so a change to that string shows in both places.
    m_back->setText(s.login());
    m_form->rebuild();
}

// The arguments follow RegisterState's order, not the order on the screen: the passwords come
// before e-mail and name. All six are QString, so a swapped pair would still compile.
void Register::submit() {
    m_state->submit(m_login, m_pass, m_repeat, m_email, m_name, m_country);
}
