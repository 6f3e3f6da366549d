/*
 * Shows one way as a card: a poster square with a play button over it, and the street beside it.
 * The constructor takes whatever poster the shared image cache already holds and, if that is too
 * small or missing, asks for a better one. When the image arrives it replaces m_poster and the
 * card repaints. The play button only emits the way's id, leaving navigation to the owner.
 */
#include "ProjectWayCard.h"

#include "TextButton.h"
#include "classes/ImageCache.h"
#include "generated/S.h"
#include "theme/AppBar.h"
#include "theme/SnackBar.h"
#include "theme/Theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace {
constexpr int wayCardRadius = 12;
constexpr int playIconSize = 60;
} // namespace

ProjectWayCard::ProjectWayCard(const QString &wayId, const QString &posterUrl, const QString &street,
                               QWidget *parent)
    : QFrame(parent)
    , m_wayId(wayId)
    , m_posterUrl(posterUrl)
    , m_play(AppBar::iconButton(QStringLiteral("play_circle"), QStringLiteral("playWay"), {}, playIconSize))
    , m_street(new TextButton(street)) {
    setObjectName(QStringLiteral("projectWayCard"));
    setFixedHeight(kHeight);
    // The button fills the same square in which paintEvent() draws the poster, so a click anywhere
    // on the picture plays the way.
    m_play->setFixedSize(kHeight, kHeight);
    // The street is limited to 300 characters here so that a screen reader is not given an endless
    // name.
    AppBar::setSpokenName(m_play, S::of(nullptr).open_way_named(street.left(300)));
    m_street->setObjectName(QStringLiteral("wayStreet"));
    m_street->setFont(Theme::darkThemeData().font(TextStyle::TitleSmall));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(m_play);
    layout->addWidget(m_street, 1);

    connect(m_play, &QToolButton::clicked, this, [this] { emit playClicked(m_wayId); });
    connect(m_street, &QAbstractButton::clicked, this,
            [this] { ShowSnackBar(S::of(this).in_dev(), 3, SnackKind::Info); });

    ImageCache &cache = ImageCache::shared();
    // Decoded for the pixels shown here; one in memory with fewer stays until then.
    const QSize shown = ImageCache::shownPixels(QSizeF(kHeight, kHeight));
    m_poster = cache.cached(m_posterUrl);
    if (!cache.covers(m_posterUrl, shown) && ImageCache::isAllowed(m_posterUrl)) {
        connect(&cache, &ImageCache::finished, this, [this](const QUrl &url, const QImage &image) {
            // The cache is shared and its signal reports other images too, so the URL must be
            // compared. A null image is ignored, which keeps the poster or placeholder already
            // shown.
            if (url != m_posterUrl || image.isNull())
                return;
            m_poster = image;
            update();
        });
        // Requested after connecting, so that an answer given during the call would not be missed.
        cache.request(m_posterUrl, shown);
    }
}

void ProjectWayCard::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), wayCardRadius, wayCardRadius);
    p.fillPath(card, Theme::darkThemeData().tertiary);
    // The poster fills its square, cropped to the middle.
    const QRectF square(0, 0, kHeight, kHeight);
    QPainterPath clip;
    clip.addRoundedRect(square, wayCardRadius, wayCardRadius);
    // Set before the null check, so the placeholder gets the same rounded corners as a poster.
    p.setClipPath(clip);
    if (m_poster.isNull()) {
        p.fillRect(square, Theme::darkThemeData().posterPlaceholder);
        return;
    }
    // Scales the poster until it covers the square, keeping its proportions, and centres it so
    // that the clip cuts both sides equally. In a square of 100, a 400 by 200 image becomes 200 by
    // 100 and starts at x = 50 - 100 = -50, losing 50 on the left and 50 on the right.
    const QSizeF size = QSizeF(m_poster.size()).scaled(square.size(), Qt::KeepAspectRatioByExpanding);
    const QRectF target(square.center().x() - size.width() / 2, square.center().y() - size.height() / 2,
                        size.width(), size.height());
    p.drawImage(target, m_poster);
}
