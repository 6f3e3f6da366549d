/*
 * Mirrors the phase of its StaticPageState in a stack of spinner, error text and page text. Each
 * change of the state, and each rebuild, runs show(), which picks the layer and fills it. The text
 * view is made once, when the page first arrives, and kept from then on. Links clicked in it go
 * through actionFor and are then scrolled to, launched or refused with a notice.
 */
#include "StaticPage.h"

#include "StaticPageState.h"
#include "common/Log.h"
#include "facilities/Facilities.h"
#include "facilities/UrlLauncher.h"
#include "generated/S.h"
#include "pages/common/Labels.h"
#include "pages/common/WaitingBody.h"
#include "theme/AppBar.h"
#include "theme/SnackBar.h"
#include "widgets/PageBrowser.h"

#include <QLabel>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

StaticPage::StaticPage(const QString &pageId, QWidget *parent)
    : Screen(parent)
    , m_state(new StaticPageState(pageId, this))
    , m_bar(new AppBar(this))
    , m_body(new QStackedLayout)
    , m_spinner(new WaitingBody)
    , m_error(textLabel(QString(), TextStyle::BodyLarge)) {
    setObjectName(QStringLiteral("StaticPage"));
    m_error->setObjectName(QStringLiteral("pageError"));
    m_error->setWordWrap(true);
    m_error->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addLayout(m_body, 1);
    m_body->addWidget(m_spinner);
    // Second in the stack after the spinner: show() selects the error by index 1, so this order
    // must stay.
    m_body->addWidget(centred(m_error, true));
    connect(m_state, &StaticPageState::changed, this, &StaticPage::show);
    connect(m_spinner, &WaitingBody::retryRequested, m_state, &StaticPageState::retry);
    // Comes after the connection, so a change reported during the call is not missed.
    m_state->load();
    show();
}

QString StaticPage::pageId() const {
    return m_state->pageId();
}

QString StaticPage::errorText() const {
    // The label keeps its last text in other phases, hence the check.
    return m_state->phase() == StaticPageState::Phase::Failed ? m_error->text() : QString();
}

void StaticPage::rebuild() {
    show();
}

// Hides QWidget::show within this class: a plain show() here updates the content and does not make
// the widget visible.
void StaticPage::show() {
    switch (m_state->phase()) {
    case StaticPageState::Phase::Loading:
        m_bar->setTitle(QString());
        m_body->setCurrentWidget(m_spinner);
        return;
    case StaticPageState::Phase::Failed: {
        m_bar->setTitle(QString());
        const QString message = m_state->errorMessage();
        m_error->setText(message.isEmpty() ? S::of(this).error() : message);
        m_body->setCurrentIndex(1);
        return;
    }
    case StaticPageState::Phase::Shown:
        break;
    }
    // Relies on the state holding a page whenever its phase is Shown.
    const StaticPageData &page = *m_state->page();
    m_bar->setTitle(page.title());
    const bool first = !m_browser;
    if (first) {
        m_browser = new PageBrowser;
        m_browser->setAccessibleName(page.title().isEmpty() ? S::of(this).a11y_page_text() : page.title());
        connect(m_browser, &PageBrowser::linkActivated, this, [this](const QUrl &url) { follow(url); });
        m_body->addWidget(m_browser);
        setFocusProxy(m_browser);
    }
    // A language change only changes the note and the date; the text and its scroll position stay.
    const QString dateLine = page.dt().localText(readerLocale());
    // A cut page carries its note inside the document, so a new language means setting it anew,
    // which also scrolls to the top.
    if (first || m_browser->wasCut())
        m_browser->showPage(page.text(), dateLine, S::of(this).page_cut());
    else
        m_browser->setDateLine(dateLine);
    m_body->setCurrentWidget(m_browser);
    if (first && isVisible())
        m_browser->setFocus();
}

QLocale StaticPage::readerLocale() {
    return QLocale(S::defaultLocale());
}

StaticPage::LinkAction StaticPage::actionFor(const QUrl &url) {
    // "#terms" scrolls; "page.html#terms" has a path and "//host#terms" a host, so both go to the
    // launch check.
    if (url.isRelative() && url.path().isEmpty() && url.hasFragment() && url.host().isEmpty())
        return LinkAction::ScrollTo;
    return isLaunchableUrl(url) ? LinkAction::Launch : LinkAction::Refuse;
}

// Takes the address by value: the signal's reference may not outlive the first suspension.
QCoro::Task<> StaticPage::follow(QUrl url) {
    switch (actionFor(url)) {
    case LinkAction::ScrollTo:
        m_browser->scrollToAnchor(url.fragment());
        co_return;
    case LinkAction::Refuse:
        qCInfo(lcPages, "link of page %s not opened (scheme \"%s\")", qUtf8Printable(pageId()),
               qUtf8Printable(url.scheme().left(20)));
        ShowSnackBar(S::of(this).link_not_opened(), 4);
        co_return;
    case LinkAction::Launch:
        break;
    }
    // Fetched before the wait, since the page may be closed by the time the launcher answers.
    const QString error = S::of(this).error();
    if (!co_await Facilities::urlLauncher().launch(url))
        ShowSnackBar(error, 4);
}
