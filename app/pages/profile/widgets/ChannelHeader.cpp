/*
 * Builds the head of a channel page around one SelectProfileState and turns its clicks into
 * navigation, mail, browser and share actions. The constructor creates and wires the widgets once,
 * then calls refresh(), which copies the texts, enabled states and chosen filter out of the state.
 * The click handlers read the state again when they run, so they act on its current values rather
 * than on the displayed text. E-mail and site strings pass through mailtoFor() and siteUrlFor()
 * before they reach the URL launcher. Sharing one's own channel may first have to fetch the
 * account's id, which is then stored in the state.
 */
#include "ChannelHeader.h"

#include "classes/ShareLink.h"
#include "common/Log.h"
#include "facilities/Facilities.h"
#include "facilities/UrlLauncher.h"
#include "generated/S.h"
#include "main/Router.h"
#include "main/Routes.h"
#include "pages/common/ChannelFilterButton.h"
#include "pages/map/MapModule.h"
#include "pages/profile/OwnId.h"
#include "pages/profile/SelectProfileState.h"
#include "theme/AppBar.h"
#include "theme/SnackBar.h"
#include "theme/Theme.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The channel's name, painted in the button gradient.
class GradientName : public QWidget {
public:
    explicit GradientName(QWidget *parent = nullptr)
        : QWidget(parent) {
        setFont(Theme::darkThemeData().font(TextStyle::TitleLarge));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    void setText(const QString &text) {
        m_text = text;
        // The tooltip carries the whole name, because paintEvent() cuts it with an ellipsis when
        // the widget is too narrow.
        setToolTip(text);
        updateGeometry();
        update();
    }
    QString text() const { return m_text; }
    // The vertical size policy is Fixed, so this height is binding and follows the font; the width
    // of 200 is only a wish, since the horizontal policy is Expanding.
    QSize sizeHint() const override { return {200, fontMetrics().height() + 4}; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setFont(font());
        // Text is drawn with the pen, so the gradient goes in as the pen's brush. It is laid over
        // the whole widget and not over the letters, so a short name shows only the part of the
        // gradient it covers.
        p.setPen(QPen(QBrush(Theme::btnGradient(QRectF(rect()))), 1));
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter,
                   fontMetrics().elidedText(m_text, Qt::ElideRight, width()));
    }

private:
    QString m_text;
};

} // namespace

ChannelHeader::ChannelHeader(SelectProfileState *state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_name(new GradientName)
    , m_about(new QLabel)
    , m_map(AppBar::iconButton(QStringLiteral("map"), QStringLiteral("mapButton"), QString(), 32))
    , m_email(AppBar::iconButton(QStringLiteral("email"), QStringLiteral("emailButton"), QString()))
    , m_site(AppBar::iconButton(QStringLiteral("link"), QStringLiteral("siteButton"), QString()))
    , m_share(AppBar::iconButton(QStringLiteral("share"), QStringLiteral("shareButton"), QString())) {
    setObjectName(QStringLiteral("channelHeader"));
    const ThemeData &t = Theme::darkThemeData();
    m_name->setObjectName(QStringLiteral("channelName"));
    m_about->setObjectName(QStringLiteral("channelAbout"));
    m_about->setTextFormat(Qt::PlainText); // the user's own words, never markup
    m_about->setWordWrap(true);
    m_about->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_about->setFont(t.font(TextStyle::BodyLarge));
    m_map->setFixedSize(64, 64);
    m_map->setProperty("styleRole", QStringLiteral("channelMapButton"));

    auto *textColumn = new QVBoxLayout;
    textColumn->setSpacing(8);
    textColumn->addWidget(m_name);
    textColumn->addWidget(m_about);
    auto *top = new QHBoxLayout;
    top->setContentsMargins(8, kTop, 8, 0);
    top->addLayout(textColumn, 1);
    top->addWidget(m_map, 0, Qt::AlignTop);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(50 - 40); // buttons 50 apart
    actions->addStretch();
    actions->addWidget(m_email);
    actions->addWidget(m_site);
    actions->addWidget(m_share);
    actions->addStretch();

    auto *filters = new QHBoxLayout;
    filters->setSpacing(0);
    // One of the three is chosen at any time; the row shows which.
    auto *choice = new QButtonGroup(this);
    choice->setExclusive(true);
    // The order matters: refresh() labels the buttons by position and finds the chosen one at type
    // + 1, so type -1 must sit at index 0 and type 1 at index 2.
    const std::pair<ChannelFilterButton *, int> buttons[] = {
        {new Channel_Post_Left_Filter_Btn(QString(), nullptr), -1},
        {new Channel_Post_Filter_Btn(nullptr), 0},
        {new Channel_Post_Right_Filter_Btn(QString(), nullptr), 1},
    };
    for (const auto &[button, type] : buttons) {
        button->setObjectName(QStringLiteral("filter%1").arg(type));
        // clicked comes from the user and not from setChecked(), so refresh() can mark a button
        // without calling chooseType() again. The type is copied into the lambda because the loop
        // variable is gone by the time of a click.
        connect(button, &QAbstractButton::clicked, this, [this, type = type] { m_state->chooseType(type); });
        m_filters.append(button);
        choice->addButton(button);
        filters->addWidget(button);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addLayout(top);
    layout->addLayout(actions);
    layout->addLayout(filters);

    connect(m_map, &QToolButton::clicked, this, [this] {
        if (Router *router = Router::instance())
            router->pushScreen(new MapModule(std::nullopt, m_state->id()), QStringLiteral("MapModule"));
    });
    connect(m_email, &QToolButton::clicked, this, [this] { openEmail(); });
    connect(m_site, &QToolButton::clicked, this, [this] { openSite(); });
    connect(m_share, &QToolButton::clicked, this, [this] { share(); });
    refresh();
}

// May be called repeatedly, since it only overwrites what the widgets show. The chosen filter is
// looked up with value(), which gives null outside the list: a selectData() of 0 checks index 1,
// while 5 would ask for index 6 and leave the checked button as it was.
void ChannelHeader::refresh() {
    const S &s = S::of(this);
    // The header declares m_name as a plain QWidget because GradientName is local to this source
    // file. The cast holds as long as the constructor puts nothing else there.
    static_cast<GradientName *>(m_name)->setText(m_state->publicName());
    m_about->setText(m_state->about() + QStringLiteral("\n\n ") + s.email() + QStringLiteral(": ") +
                     m_state->email() + QStringLiteral("\n ") + s.link() + QStringLiteral(": ") +
                     m_state->site());
    // Without a value the button is drawn faded and does nothing.
    m_email->setEnabled(!m_state->email().isEmpty());
    m_site->setEnabled(!m_state->site().isEmpty());
    m_email->setToolTip(m_state->email());
    m_site->setToolTip(m_state->site());
    m_share->setToolTip(s.share());
    AppBar::setSpokenName(m_map, s.a11y_channel_map());
    AppBar::setSpokenName(m_email, s.a11y_write_to(m_state->email()));
    AppBar::setSpokenName(m_site, s.a11y_open_site(m_state->site()));
    m_filters.at(0)->setText(s.all());
    m_filters.at(1)->setText(s.preview());
    m_filters.at(2)->setText(m_state->forPay());
    // Buttons in the order of the types -1, 0, 1.
    if (ChannelFilterButton *chosen = m_filters.value(m_state->selectData() + 1))
        chosen->setChecked(true);
    for (ChannelFilterButton *button : m_filters)
        button->update();
}

// Accepts one @ with at least one character on each side and no whitespace, ?, #, & or slash
// anywhere. After trimming, " a@b " gives the path a@b, while "a@b?cc=c" fails the match and
// returns an empty QUrl, which openEmail() recognises as invalid.
QUrl ChannelHeader::mailtoFor(const QString &email) {
    static const QRegularExpression address(QStringLiteral("^[^@\\s?#&/\\\\]+@[^@\\s?#&/\\\\]+$"));
    const QString trimmed = email.trimmed();
    if (!address.match(trimmed).hasMatch())
        return {};
    // The URL is put together from its parts instead of being parsed from a string. setPath()
    // takes its text as already decoded, so a typed percent sign is encoded and not read as the
    // start of an escape.
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(trimmed);
    return url;
}

QUrl ChannelHeader::siteUrlFor(const QString &site) {
    const QString trimmed = site.trimmed();
    if (trimmed.isEmpty() || trimmed.contains(QRegularExpression(QStringLiteral("\\s"))))
        return {};
    QUrl url(trimmed, QUrl::StrictMode);
    // Only text without any colon gets https put in front: "example.org/x" does, while "host:8080"
    // is left alone and then refused below, as it has no http or https scheme.
    if (url.scheme().isEmpty() && !trimmed.contains(u':'))
        url = QUrl(QStringLiteral("https://") + trimmed, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // The host is checked separately because a URL can have the right scheme and still name no
    // server.
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty())
        return {};
    return url;
}

// An empty address ends quietly, matching the disabled button. An address that mailtoFor() refuses
// is never handed to the launcher, and shows the same error as a launch that fails.
QCoro::Task<> ChannelHeader::openEmail() {
    const QString email = m_state->email();
    if (email.isEmpty())
        co_return;
    const QUrl url = mailtoFor(email);
    // Fetched before the co_await, because the header may be destroyed while the launcher is
    // working. After the wait only locals of the coroutine are used, and code added there must not
    // touch members without a guard.
    const QString error = S::of(this).error();
    if (!url.isValid() || !co_await Facilities::urlLauncher().launch(url))
        ShowSnackBar(error, 3);
}

// Follows the same steps as openEmail(), including reading everything it needs from the header
// before waiting.
QCoro::Task<> ChannelHeader::openSite() {
    const QString site = m_state->site();
    if (site.isEmpty())
        co_return;
    const QUrl url = siteUrlFor(site);
    const QString error = S::of(this).error();
    if (!url.isValid() || !co_await Facilities::urlLauncher().launch(url))
        ShowSnackBar(error, 3);
}

// Another user's channel and an own channel whose id is already stored are shared at once. Only an
// own channel without a stored id has to wait for askOwnId(), and further clicks are ignored
// during that wait.
void ChannelHeader::share() {
    if (m_sharing)
        return;
    if (!m_state->isOwn()) {
        ShareLink(Locations::profile(m_state->id()));
        return;
    }
    if (!m_state->ownId().isEmpty()) {
        ShareLink(Locations::profile(m_state->ownId()));
        return;
    }
    m_sharing = true;
    QCoro::connect(askOwnId(), this, [this](const Result<QString, Notice> &own) {
        // Cleared before the result is examined, so that a failed request also lets the user try
        // again.
        m_sharing = false;
        if (!own) {
            ShowNotice(own.error());
            return;
        }
        // Storing the id sends the next share through the direct branch above, without another
        // request.
        m_state->setOwnId(own.value());
        ShareLink(Locations::profile(own.value()));
    });
}
