/*
 * Shows a form that sends one complaint about a way. The chosen reason, the text and the progress
 * of the request are kept in the state object, while the widgets only mirror them. Presses and
 * typing go to the state, its changed signal comes back to showSending, and its sent signal closes
 * the page. The body can therefore be replaced without losing what was entered.
 */
#include "ComplainPage.h"

#include "ComplainPageState.h"
#include "controls/SimpleButton.h"
#include "controls/TextFieldWidget.h"
#include "generated/S.h"
#include "main/Router.h"
#include "pages/common/CentredColumn.h"
#include "pages/common/Labels.h"
#include "theme/AppBar.h"
#include "theme/SnackBar.h"
#include "theme/Spinner.h"
#include "widgets/ReasonList.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr int complainMaxWidth = 800;
} // namespace

ComplainPage::ComplainPage(const QString &wayId, QWidget *parent)
    : Screen(parent)
    , m_state(new ComplainPageState(wayId, this))
    , m_bar(new AppBar(this))
    , m_bodyLayout(new QVBoxLayout) {
    showNotices(m_state, this);
    setObjectName(QStringLiteral("ComplainPage"));
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_bodyLayout, 1);
    connect(m_state, &ComplainPageState::changed, this, &ComplainPage::showSending);
    connect(m_state, &ComplainPageState::sent, this, &ComplainPage::close);
    // Comes last because it uses the bar, the body layout and the state; it also makes the button,
    // spinner and list that showSending uses without a null check.
    rebuild();
}

// Texts are fixed when the widgets are made, so a new language makes the body again,
// with the reason and the text kept.
void ComplainPage::rebuild() {
    const S &s = S::of(this);
    m_bar->setTitle(s.complain_title());

    const CentredColumn page =
        centredColumn(QStringLiteral("complainScroll"), complainMaxWidth, QMargins(20, 20, 20, 0), 12);
    QScrollArea *scroll = page.scroll;
    QVBoxLayout *col = page.column;

    QLabel *question = textLabel(s.complain_question(), TextStyle::TitleSmall);
    question->setWordWrap(true);
    col->addWidget(question);
    QLabel *about = textLabel(s.complain_about(), TextStyle::BodySmall);
    about->setWordWrap(true);
    col->addWidget(about);

    m_reasons = new ReasonList(m_state->selectID());
    connect(m_reasons, &ReasonList::chosen, m_state, &ComplainPageState::select);
    col->addWidget(m_reasons);

    m_text = new TextFieldWidget([this](const QString &text) { m_state->setText(text); }, s.additionally(),
                                 m_state->text(), 3);
    m_text->setObjectName(QStringLiteral("complainText"));
    col->addWidget(m_text);

    m_complain = new SimpleButton(
        s.complain(), [this] { m_state->send(); }, 200, 45, 20);
    m_complain->setObjectName(QStringLiteral("sendComplaint"));
    m_spinner = new Spinner;
    col->addWidget(m_complain, 0, Qt::AlignHCenter);
    col->addWidget(m_spinner, 0, Qt::AlignHCenter);
    col->addSpacing(50);
    col->addStretch();

    // Null on the first build. Later the old body is hidden at once, since deleteLater keeps it
    // alive until control returns to the event loop.
    if (m_body) {
        m_bodyLayout->removeWidget(m_body);
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = scroll;
    m_bodyLayout->addWidget(scroll);
    // The boxes are new with each body, so the proxy is set again; value(0) gives null if the list
    // is empty.
    setFocusProxy(m_reasons->boxes().value(0));
    showSending();
}

// Exactly one of the button and the spinner shows at a time.
void ComplainPage::showSending() {
    const bool waiting = m_state->waiting();
    m_complain->setVisible(!waiting);
    m_spinner->setVisible(waiting);
    m_reasons->setSelected(m_state->selectID());
}

void ComplainPage::close() {
    Router *router = Router::instance();
    // Popping while another screen is on top would close that screen instead.
    if (router && router->currentScreen() == this)
        router->pop();
}
