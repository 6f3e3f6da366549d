/*
 * Collects the new password twice and passes both texts to UpdatePasswordState, which compares
 * them and sends the request. The action area is a stack of two pages, the button at index 0 and a
 * spinner at index 1, and showAction() picks one whenever the state emits changed(). On an answer
 * the state emits changed() before passwordChanged(), so the button is already back when closing
 * the screen is scheduled.
 */
#include "UpdatePassword.h"

#include "AccountForm.h"
#include "RecoveryFrame.h"
#include "UpdatePasswordState.h"
#include "controls/PassInputFieldContainer.h"
#include "controls/SimpleButton.h"
#include "controls/TextEditingController.h"
#include "generated/S.h"
#include "main/Router.h"
#include "pages/common/Labels.h"
#include "theme/SnackBar.h"
#include "theme/Spinner.h"

#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

UpdatePassword::UpdatePassword(const QString &token, QWidget *parent)
    : Screen(parent)
    , m_state(new UpdatePasswordState(token, this))
    , m_frame(new RecoveryFrame(this))
    , m_title(textLabel(QString(), TextStyle::HeadlineLarge))
    , m_pass(new PassInputFieldContainer(nullptr, QString()))
    , m_repeat(new PassInputFieldContainer(nullptr, QString()))
    , m_action(new QStackedWidget)
    , m_button(new SimpleButton(QString(), nullptr, 200, 45, 20))
    , m_form(RecoveryFrame::form()) {
    setObjectName(QStringLiteral("updatePassword"));
    m_title->setObjectName(QStringLiteral("updateTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    m_pass->setObjectName(QStringLiteral("passField"));
    m_repeat->setObjectName(QStringLiteral("repeatField"));
    m_button->setObjectName(QStringLiteral("restoreButton"));
    m_button->setAction([this] { restoreAccess(); });

    auto *spinner = new Spinner(nullptr, 32);
    spinner->setObjectName(QStringLiteral("changeSpinner"));
    m_action->addWidget(m_button);
    m_action->addWidget(spinner);
    // The stack takes the button's size once, here, so swapping in the spinner does not shift the
    // form. A later change of the button's size would not reach the stack.
    m_action->setFixedSize(m_button->size());

    m_frame->body()->addWidget(m_form, 1);
    QVBoxLayout *column = m_form->column();
    column->addWidget(m_title);
    column->addSpacing(8);
    column->addWidget(m_pass);
    column->addWidget(m_repeat);
    column->addSpacing(8);
    column->addWidget(m_action, 0, Qt::AlignHCenter);

    for (PassInputFieldContainer *field : {m_pass, m_repeat})
        connect(field->lineEdit(), &QLineEdit::returnPressed, this, &UpdatePassword::restoreAccess);
    setTabOrder(m_pass->lineEdit(), m_repeat->lineEdit());
    setTabOrder(m_repeat->lineEdit(), m_button);
    setFirstField(m_pass->lineEdit());
    connect(m_state, &UpdatePasswordState::changed, this, &UpdatePassword::showAction);
    connect(m_state, &UpdatePasswordState::passwordChanged, this, [this] {
        // After the current frame, like every navigation that follows a state change.
        QTimer::singleShot(0, this, [this] {
            // Another screen may have become current before the timer fires; the check keeps that
            // one from being popped instead. As this is the timer's context object, the call is
            // dropped if the screen is destroyed first.
            Router *router = Router::instance();
            if (router && router->currentScreen() == this)
                router->pop(true);
        });
    });
    showNotices(m_state, this);
    rebuild();
}

// The fields have no change callback; the text is read from the controller when it is needed, so
// there is no second copy to keep in step.
QString UpdatePassword::pass() const {
    return m_pass->controller()->text();
}

QString UpdatePassword::repeat() const {
    return m_repeat->controller()->text();
}

void UpdatePassword::rebuild() {
    const S &s = S::of(this);
    m_title->setText(s.forgot_pass());
    m_pass->setLabel(s.pass());
    m_repeat->setLabel(s.pass_repeat());
    m_button->setText(s.restore_access());
    m_button->update();
    m_form->rebuild();
}

void UpdatePassword::restoreAccess() {
    // Enter in a field while the request runs sends nothing more: the button is gone then.
    m_state->restoreAccess(pass(), repeat());
}

// Notes whether the button has the focus before the stack switches, because a hidden widget loses
// it. Space on the button sets the flag, shows the spinner, and the answer brings back both button
// and focus. After Enter in a field the flag is false and the focus is left alone.
void UpdatePassword::showAction() {
    const bool waiting = m_state->waiting();
    if (waiting)
        m_buttonHadFocus = m_button->hasFocus();
    m_action->setCurrentIndex(waiting ? 1 : 0);
    // The button pressed from the keyboard has the focus again once it is back.
    if (!waiting && m_buttonHadFocus) {
        // Cleared so that a later changed() without a new wait does not pull the focus to the
        // button again.
        m_buttonHadFocus = false;
        m_button->setFocus();
    }
}
