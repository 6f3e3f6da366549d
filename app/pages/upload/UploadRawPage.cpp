/*
 * Builds the page of ways waiting for their raw files, their cards, and the page of files not
 * found on the disk. The account gate fetches the list and calls listBody() with the answer; that
 * stores the list in the page's state and makes a card for each way. A click on a card reaches the
 * page as a signal, which either starts the upload through RawProvider or opens the missing files.
 * A failed request takes another path: onGateChanged() tells the error and puts a spinner with a
 * retry in front of the gate.
 */
#include "UploadRawPage.h"

#include "api/ApiState.h"
#include "api/endpoints/RawUpload.h"
#include "common/Log.h"
#include "generated/S.h"
#include "main/Router.h"
#include "pages/common/AccountGate.h"
#include "pages/common/AccountGateState.h"
#include "pages/common/CentredColumn.h"
#include "pages/common/UploadPages.h"
#include "pages/common/WaitingBody.h"
#include "pages/upload/RawProgressList.h"
#include "pages/upload/RawProvider.h"
#include "theme/AppBar.h"
#include "theme/Icons.h"
#include "theme/SnackBar.h"
#include "theme/Theme.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

// An error leaves an earlier list in place, and an answer that is neither a list nor an error
// changes nothing.
void UploadRawPageState::takeAnswer(const ApiState &answer) {
    if (const auto *list = answer.answer<RawUploadList>()) {
        m_list = *list;
        return;
    }
    if (const auto *error = answer.get<ApiErrorState>())
        listFailed(error->message);
}

void UploadRawPageState::listFailed(const QString &text) {
    tell(text, 5);
}

// Whether files are missing is settled once, here; the icon, the click and the tint follow it, and
// rebuild() does not look again. The button's initialiser reads m_missing, so that field must stay
// declared before m_button.
RawUploadCard::RawUploadCard(const RawUploadItem &item, QWidget *parent)
    : QFrame(parent)
    , m_item(item)
    , m_missing(!item.missing().isEmpty())
    , m_street(new QLabel(item.street()))
    , m_count(new QLabel)
    , m_button(AppBar::iconButton(m_missing ? QStringLiteral("warning") : QStringLiteral("upload"),
                                  QStringLiteral("rawCardButton"), QString())) {
    setObjectName(QStringLiteral("rawUploadCard"));
    setMaximumWidth(UploadRawPage::kMaxWidth);
    // A QLabel otherwise guesses whether its text is rich text; this shows the street exactly as
    // it was entered.
    m_street->setTextFormat(Qt::PlainText);
    m_street->setWordWrap(true);
    m_street->setFont(Theme::darkThemeData().font(TextStyle::BodyLarge));
    m_count->setFont(Theme::darkThemeData().font(TextStyle::BodySmall));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(m_street);
    texts->addWidget(m_count);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 8, 12);
    row->addLayout(texts, 1);
    row->addWidget(m_button, 0, Qt::AlignVCenter);
    if (m_missing)
        m_button->setIcon(Icons::icon(QStringLiteral("warning"), Theme::getTheme().error, 25));
    connect(m_button, &QToolButton::clicked, this, [this] {
        if (m_missing)
            emit missingClicked(m_item);
        else
            emit uploadClicked(m_item);
    });
    rebuild();
}

// Sets the texts that depend on the language, so it runs at the end of the constructor and again
// from the page's rebuild().
void RawUploadCard::rebuild() {
    const S &s = S::of(this);
    m_count->setText(s.raw_count(QString::number(m_item.raw().size())));
    const QString tip = m_missing ? s.raw_missing_hint() : s.raw_upload_way();
    m_button->setToolTip(tip);
    m_button->setAccessibleName(tip);
    // The paths come from the server: the card says which local files a click sends.
    QStringList paths;
    for (const RawItem &raw : m_item.raw())
        paths.append(raw.localLink());
    setToolTip(paths.join(u'\n'));
    m_button->setAccessibleDescription(paths.join(QStringLiteral(", ")));
}

// The panel colour, or red at a fifth of full opacity when files are missing, so the page shows
// through the tint.
void RawUploadCard::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    QColor fill = Theme::getTheme().panel;
    if (m_missing) {
        fill = QColor(Qt::red);
        fill.setAlphaF(0.2);
    }
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), 12, 12);
}

UploadRawPage::UploadRawPage(QWidget *parent)
    : Screen(parent)
    , m_state(new UploadRawPageState(this))
    , m_bar(new AppBar(this))
    , m_uploadAll(AppBar::iconButton(QStringLiteral("upload"), QStringLiteral("uploadAllRaw"), QString()))
    , m_progress(new RawProgressList(RawProvider::instance()))
    , m_gate(new AccountGate(Endpoints::RawUpload::list(),
                             [this](const ApiState &answer) { return listBody(answer); }))
    , m_body(new QStackedLayout) {
    setObjectName(QStringLiteral("UploadRawPage"));
    setAutoFillBackground(true);
    showNotices(m_state, this);
    m_gate->setAsksAgainOnSignIn(true);
    m_bar->addAction(m_uploadAll);
    connect(m_uploadAll, &QToolButton::clicked, this, [] {
        if (RawProvider *raw = RawProvider::instance())
            raw->StartAllUpload();
    });

    // The rows stand above the list, at most as wide as its cards.
    auto *rows = new QHBoxLayout;
    rows->setContentsMargins(10, 10, 10, 0);
    rows->addStretch();
    m_progress->setMaximumWidth(kMaxWidth);
    m_progress->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The stretches at both sides have factor 0, so the rows take all the width until they reach
    // kMaxWidth; what is left is shared by the sides and centres them. On a page 1400 wide the
    // margins leave 1380, the rows take 1000 and about 190 stays on each side.
    rows->addWidget(m_progress, 1000);
    rows->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addLayout(rows);
    layout->addLayout(m_body, 1);
    m_body->addWidget(m_gate);
    setFocusProxy(m_uploadAll);
    connect(m_gate->state(), &AccountGateState::changed, this, &UploadRawPage::onGateChanged);
    rebuild();
}

void UploadRawPage::rebuild() {
    const S &s = S::of(this);
    m_bar->setTitle(s.upload() + QStringLiteral(" RAW"));
    m_uploadAll->setToolTip(s.raw_upload_all_hint());
    m_uploadAll->setAccessibleName(s.raw_upload_all_hint());
    m_gate->rebuild();
    // Looked up after the gate's own rebuild, so the cards refreshed are the ones it holds by
    // then.
    for (RawUploadCard *card : cards())
        card->rebuild();
}

// Searched for in the gate's current widget instead of being kept in a list, so no pointer to a
// card of a replaced body is held. With nothing shown, or no cards in it, the result is empty.
QList<RawUploadCard *> UploadRawPage::cards() const {
    QWidget *shown = m_gate->current();
    return shown ? shown->findChildren<RawUploadCard *>() : QList<RawUploadCard *>{};
}

// The gate is in m_body from construction on, so the current widget cannot match m_failedWaiting
// while that is still null.
WaitingBody *UploadRawPage::spinner() const {
    if (m_body->currentWidget() == m_failedWaiting)
        return m_failedWaiting;
    return qobject_cast<WaitingBody *>(m_gate->current());
}

// Reacts to the Failed phase alone. The spinner is made at the first failure and used again for
// later ones.
void UploadRawPage::onGateChanged() {
    if (m_gate->state()->phase() != AccountGateState::Phase::Failed)
        return;
    // Told for 5 s; the spinner stays, with its retry.
    m_state->listFailed(m_gate->state()->errorText());
    if (!m_failedWaiting) {
        m_failedWaiting = new WaitingBody;
        connect(m_failedWaiting, &WaitingBody::retryRequested, this, [this] {
            // The gate comes to the front before the request starts; the other way round, a
            // failure told at once would be covered up again by this switch.
            m_body->setCurrentWidget(m_gate);
            m_gate->state()->load();
        });
        m_body->addWidget(m_failedWaiting);
    }
    m_body->setCurrentWidget(m_failedWaiting);
}

// Called by the gate with an answer; the widget returned becomes its body. Without a list, now or
// from before, that is a spinner whose retry loads again. If an error follows an earlier list, the
// cards are built from that list, since takeAnswer() keeps it.
QWidget *UploadRawPage::listBody(const ApiState &answer) {
    m_state->takeAnswer(answer);
    if (!m_state->list()) {
        auto *waiting = new WaitingBody;
        connect(waiting, &WaitingBody::retryRequested, m_gate->state(), &AccountGateState::load);
        return waiting;
    }
    const CentredColumn page =
        centredColumn(QStringLiteral("rawUploads"), kMaxWidth, QMargins(10, 10, 10, 10), 10);
    for (const RawUploadItem &item : m_state->list()->data()) {
        auto *card = new RawUploadCard(item);
        connect(card, &RawUploadCard::uploadClicked, this, [](const RawUploadItem &way) {
            if (RawProvider *raw = RawProvider::instance())
                raw->StartUploadNewRaw(way.uuid(), way.raw());
        });
        // All the way's files are passed on; RawMissingFiles picks out the missing ones itself.
        // The returned task can be dropped because a QCoro task starts at once and runs on without
        // its handle.
        connect(card, &RawUploadCard::missingClicked, this,
                [](const RawUploadItem &way) { openRawMissingFiles(way.raw()); });
        page.column->addWidget(card);
    }
    page.column->addStretch();
    return page.scroll;
}

// Looks at the disk again when it opens, so a file put back since the card was made is not listed,
// and the page may even be empty. A folder at the path counts as missing. The lines are not
// checked again while the page is open.
RawMissingFiles::RawMissingFiles(QList<RawItem> items, QWidget *parent)
    : Screen(parent)
    , m_bar(new AppBar(this)) {
    setObjectName(QStringLiteral("RawMissingFiles"));
    setAutoFillBackground(true);
    const CentredColumn page =
        centredColumn(QStringLiteral("missingFiles"), UploadRawPage::kMaxWidth, QMargins(20, 20, 20, 20), 8);
    for (const RawItem &item : std::as_const(items)) {
        if (QFileInfo(item.localLink()).isFile())
            continue;
        m_lines.append(item.localLink());
        auto *line = new QLabel(item.localLink());
        line->setObjectName(QStringLiteral("missingFile"));
        line->setTextFormat(Qt::PlainText);
        line->setWordWrap(true);
        // Lets the author select a path by mouse or keyboard and copy it.
        line->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        line->setFont(Theme::darkThemeData().font(TextStyle::BodyLarge));
        page.column->addWidget(line);
    }
    page.column->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(page.scroll, 1);
    rebuild();
}

void RawMissingFiles::rebuild() {
    m_bar->setTitle(S::of(this).missing_files());
}

// The router is checked before the page is made, so without one nothing opens and no page is left
// without an owner.
QCoro::Task<> openUploadRaw() {
    Router *router = Router::instance();
    if (!router)
        co_return;
    const QString name = QStringLiteral("UploadRawPage");
    QCoro::Task<QVariant> pushing = router->pushScreen(new UploadRawPage, name);
    co_await pushing;
}

// Takes the list by value and moves it into the page, so nothing here refers back to the card that
// was clicked.
QCoro::Task<> openRawMissingFiles(QList<RawItem> items) {
    Router *router = Router::instance();
    if (!router)
        co_return;
    const QString name = QStringLiteral("RawMissingFiles");
    QCoro::Task<QVariant> pushing = router->pushScreen(new RawMissingFiles(std::move(items)), name);
    co_await pushing;
}
