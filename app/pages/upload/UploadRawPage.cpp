#include "UploadRawPage.h"

#include "api/ApiGetBloc.h"
#include "api/ApiState.h"
#include "api/endpoints/RawUpload.h"
#include "common/Log.h"
#include "generated/S.h"
#include "main/Router.h"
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
#include <QToolButton>
#include <QVBoxLayout>

UploadRawPageState::UploadRawPageState(QObject *parent)
    : ScreenState(parent)
    , m_bloc(new ApiGetBloc(this)) {
    connect(m_bloc, &ApiBloc::stateChanged, this, &UploadRawPageState::onState);
}

void UploadRawPageState::load() {
    m_bloc->add(Endpoints::RawUpload::list());
}

void UploadRawPageState::onState(const ApiState &state) {
    switch (state.kind()) {
    case ApiState::Kind::Initial:
        qCInfo(lcPages) << "ApiInitial";
        return;
    case ApiState::Kind::Await:
        qCInfo(lcPages) << "ApiAwaitState";
        return;
    case ApiState::Kind::Error:
        // The spinner stays.
        tell(state.get<ApiErrorState>()->message, 5);
        return;
    case ApiState::Kind::Successful:
        if (const auto *list = state.answer<RawUploadList>()) {
            m_list = *list;
            emit listChanged();
        }
        return;
    default:
        return;
    }
}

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
    , m_spinner(new WaitingBody) {
    setObjectName(QStringLiteral("UploadRawPage"));
    setAutoFillBackground(true);
    showNotices(m_state, this);
    m_bar->addAction(m_uploadAll);
    connect(m_uploadAll, &QToolButton::clicked, this, [] {
        if (RawProvider *raw = RawProvider::instance())
            raw->StartAllUpload();
    });
    connect(m_spinner, &WaitingBody::retryRequested, m_state, &UploadRawPageState::load);

    const CentredColumn page =
        centredColumn(QStringLiteral("rawUploads"), kMaxWidth, QMargins(10, 10, 10, 10), 10);
    m_column = page.column;
    m_column->addWidget(m_progress);
    m_column->addWidget(m_spinner);
    m_column->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(page.scroll, 1);
    setFocusProxy(m_uploadAll);
    connect(m_state, &UploadRawPageState::listChanged, this, &UploadRawPage::showList);
    rebuild();
    m_state->load();
}

void UploadRawPage::rebuild() {
    const S &s = S::of(this);
    m_bar->setTitle(s.upload() + QStringLiteral(" RAW"));
    m_uploadAll->setToolTip(s.raw_upload_all_hint());
    m_uploadAll->setAccessibleName(s.raw_upload_all_hint());
    for (RawUploadCard *card : std::as_const(m_cards))
        card->rebuild();
}

void UploadRawPage::showList() {
    if (!m_state->list())
        return;
    m_spinner->hide();
    qDeleteAll(m_cards);
    m_cards.clear();
    // Cards go after the progress rows and the spinner, before the stretch.
    int at = m_column->indexOf(m_spinner) + 1;
    for (const RawUploadItem &item : m_state->list()->data()) {
        auto *card = new RawUploadCard(item);
        connect(card, &RawUploadCard::uploadClicked, this, [](const RawUploadItem &way) {
            if (RawProvider *raw = RawProvider::instance())
                raw->StartUploadNewRaw(way.uuid(), way.raw());
        });
        connect(card, &RawUploadCard::missingClicked, this,
                [](const RawUploadItem &way) { openRawMissingFiles(way.raw()); });
        m_column->insertWidget(at++, card);
        m_cards.append(card);
    }
}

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

QCoro::Task<> openUploadRaw() {
    Router *router = Router::instance();
    if (!router)
        co_return;
    const QString name = QStringLiteral("UploadRawPage");
    QCoro::Task<QVariant> pushing = router->pushScreen(new UploadRawPage, name);
    co_await pushing;
}

QCoro::Task<> openRawMissingFiles(QList<RawItem> items) {
    Router *router = Router::instance();
    if (!router)
        co_return;
    const QString name = QStringLiteral("RawMissingFiles");
    QCoro::Task<QVariant> pushing = router->pushScreen(new RawMissingFiles(std::move(items)), name);
    co_await pushing;
}
