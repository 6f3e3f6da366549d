/*
 * Shows one of four stacked parts according to the state object and turns user input into calls on
 * it. Typed codes and resend clicks go to CodePageState; its sendChanged comes back to showBody(),
 * which picks the part, and its changed comes back to applyFlags(), which redraws the form's
 * moving pieces. The first showBody() also starts the sending, so a page asks for its code merely
 * by being constructed. The fixed texts are set in rebuild(), which needs the subclass's
 * contactWord() and therefore has to wait for the subclass constructor.
 */
#include "CodePage.h"

#include "AccountForm.h"
#include "RecoveryFrame.h"
#include "generated/S.h"
#include "main/Router.h"
#include "pages/account/widgets/CodeInput.h"
#include "pages/common/Labels.h"
#include "pages/common/WaitingBody.h"
#include "theme/AppBar.h"
#include "theme/SnackBar.h"
#include "theme/Spinner.h"
#include "theme/Theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

CodePage::CodePage(CodePageState::Flow flow, const QString &contact, QWidget *parent)
    : Screen(parent)
    , m_state(new CodePageState(flow, contact, this))
    , m_frame(new RecoveryFrame(this))
    , m_stack(new QStackedWidget)
    , m_empty(new QWidget)
    , m_failed(textLabel(QString(), TextStyle::BodyLarge))
    , m_title(textLabel(QString(), TextStyle::HeadlineLarge))
    , m_description(textLabel(QString(), TextStyle::BodyLarge))
    , m_code(new CodeInput)
    , m_validator(textLabel(QString(), TextStyle::BodyMedium))
    , m_checking(new Spinner(nullptr, 28))
    , m_didnt(textLabel(QString(), TextStyle::BodyMedium))
    , m_countdown(textLabel(QString(), TextStyle::BodyMedium))
    , m_resend(new QPushButton) {
    showNotices(m_state, this);
    const ThemeData &t = Theme::darkThemeData();
    auto *sending = new WaitingBody(40);
    sending->setObjectName(QStringLiteral("sendingSpinner"));
    // A retry from the waiting part repeats the same request directly; it does not go through
    // resend() and so starts no countdown.
    connect(sending, &WaitingBody::retryRequested, m_state, &CodePageState::requestCode);
    m_sending = sending;
    m_failed->setObjectName(QStringLiteral("sendError"));
    m_failed->setAlignment(Qt::AlignCenter);
    m_failed->setWordWrap(true);

    m_title->setObjectName(QStringLiteral("verificationTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    m_description->setObjectName(QStringLiteral("verificationDescription"));
    m_description->setAlignment(Qt::AlignCenter);
    m_description->setWordWrap(true);
    m_validator->setObjectName(QStringLiteral("codeMessage"));
    m_validator->setAlignment(Qt::AlignCenter);
    m_validator->setWordWrap(true);
    m_checking->setObjectName(QStringLiteral("checkingSpinner"));
    m_didnt->setObjectName(QStringLiteral("didntReceiveCode"));
    m_didnt->setAlignment(Qt::AlignCenter);
    m_countdown->setObjectName(QStringLiteral("resendCountdown"));
    m_countdown->setAlignment(Qt::AlignCenter);
    m_countdown->setWordWrap(true);
    m_countdown->setProperty("styleRole", QStringLiteral("mutedText"));
    m_resend->setObjectName(QStringLiteral("resendLink"));
    m_resend->setFlat(true);
    m_resend->setCursor(Qt::PointingHandCursor);
    m_resend->setFocusPolicy(Qt::StrongFocus);
    m_resend->setFont(t.linkFont);

    AccountForm *form = RecoveryFrame::form();
    form->creditLine()->hide();
    m_form = form;
    m_form->setObjectName(QStringLiteral("codeForm"));
    QVBoxLayout *column = form->column();
    column->addWidget(m_title);
    column->addWidget(m_description);
    column->addSpacing(8);
    column->addWidget(m_code, 0, Qt::AlignHCenter);
    column->addWidget(m_validator);
    column->addWidget(m_checking, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    column->addWidget(m_didnt);
    column->addWidget(m_countdown);
    column->addWidget(m_resend, 0, Qt::AlignHCenter);

    // The order of these four calls must match the Body enum, since showBody() and body() convert
    // between index and enum by a plain cast: Empty is 0, Sending 1, Failed 2, Form 3. A part
    // inserted in the middle needs its enum value in the same place.
    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_sending);
    m_stack->addWidget(centred(m_failed, true));
    m_stack->addWidget(m_form);
    m_frame->body()->addWidget(m_stack, 1);
    // Cells count from 0, so kLength - 1 is the last one; Tab leaves the code for the resend link.
    setTabOrder(m_code->cell(CodeInput::kLength - 1), m_resend);

    connect(m_code, &CodeInput::changed, m_state, &CodePageState::codeChanged);
    connect(m_code, &CodeInput::submitted, m_state, &CodePageState::submit);
    connect(m_resend, &QPushButton::clicked, m_state, &CodePageState::resend);
    connect(m_state, &CodePageState::sendChanged, this, &CodePage::showBody);
    connect(m_state, &CodePageState::changed, this, &CodePage::applyFlags);
    // Must stay last: in the initial state this requests the code, and the state changes that
    // follow have to find the connections above in place.
    showBody();
}

CodePage::Body CodePage::body() const {
    return static_cast<Body>(m_stack->currentIndex());
}

// The address comes from the server's answer and is empty before the first success, so showBody()
// calls this again once the code is sent. It ends in applyFlags() because the countdown and the
// validator message are also in the interface language.
void CodePage::rebuild() {
    const S &s = S::of(this);
    m_frame->bar()->setTitle(s.verifyCodeTitle());
    m_title->setText(s.verification());
    m_description->setText(s.verificationDescription(contactWord()) + QStringLiteral(": ") +
                           m_state->hiddenMail());
    m_didnt->setText(s.didntReceiveCode());
    m_resend->setText(s.resend());
    applyFlags();
}

void CodePage::showBody() {
    switch (m_state->sending()) {
    case CodePageState::Sending::NotAsked:
        m_stack->setCurrentIndex(int(Body::Empty));
        // Without a proxy, focus given to the page is not passed to cells that lie in a hidden
        // part of the stack.
        setFocusProxy(nullptr);
        // Once, when the page first stands: the machine never returns to its initial state.
        m_state->requestCode();
        break;
    case CodePageState::Sending::Sending:
        m_stack->setCurrentIndex(int(Body::Sending));
        setFocusProxy(nullptr);
        break;
    case CodePageState::Sending::Failed:
        m_failed->setText(m_state->sendError());
        m_stack->setCurrentIndex(int(Body::Failed));
        setFocusProxy(nullptr);
        break;
    case CodePageState::Sending::Sent:
        m_stack->setCurrentIndex(int(Body::Form));
        rebuild();
        // The cells take the focus the router gives the page, now and when it is shown again.
        setFocusProxy(m_code);
        // A page that is not visible does not grab the focus; the proxy set above delivers it
        // later.
        if (isVisible())
            m_code->focusCell();
        break;
    }
}

// Redraws everything that depends on the flags, and may be called at any time, as it reads the
// state afresh and sends nothing. The link and the countdown exclude each other: at 60 seconds the
// countdown shows and the link is hidden, at 0 it is the reverse.
void CodePage::applyFlags() {
    const S &s = S::of(this);
    // Taken before setEnabled() below, so that the end of a check can be told from a call where
    // the cells were enabled all along.
    const bool wasEnabled = m_code->isEnabled();
    m_code->setEnabled(m_state->idle());
    m_code->setError(m_state->codeRefused());
    // An error word without a text of its own gives an empty string here: the cells still show the
    // error, but the label is hidden and takes no room in the column.
    const QString message = m_state->codeRefused() ? m_state->validatorMessage() : QString();
    m_validator->setText(message);
    m_validator->setVisible(!message.isEmpty());
    m_checking->setVisible(!m_state->idle());
    const int seconds = m_state->resendTimer();
    m_countdown->setVisible(seconds > 0);
    if (seconds > 0)
        m_countdown->setText(s.resendTimerMessage(QString::number(seconds)));
    // Asked before the link is hidden, because Qt takes the focus away from a widget that is
    // hidden. After a click on resend the answer is true and seconds is 60, so the focus moves to
    // the cells instead of getting lost.
    const bool resendHadFocus = m_resend->hasFocus();
    m_resend->setVisible(seconds == 0);
    // Cells enabled again after a check: the user goes on typing where they were.
    if (!wasEnabled && m_code->isEnabled() && body() == Body::Form && isVisible())
        m_code->focusCell();
    else if (resendHadFocus && seconds > 0 && isVisible())
        m_code->focusCell();
}
