/*
 * Paints a round button in layers: the poster or a plain disc, a shade for press or hover, the
 * play icon, then the focus ring. The picture comes from the shared image cache, at once if it is
 * in memory and otherwise through its finished signal, which triggers a repaint. Mouse and Enter
 * both end in the clicked signal of the base class.
 */
#include "PosterPlayButton.h"

#include "classes/ImageCache.h"
#include "theme/Icons.h"
#include "theme/Theme.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int posterPlayIconSize = 64;
} // namespace

PosterPlayButton::PosterPlayButton(const QString &posterUrl, int size, QWidget *parent)
    : QAbstractButton(parent)
    , m_posterUrl(posterUrl) {
    setObjectName(QStringLiteral("playWay"));
    setFixedSize(size, size);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    ImageCache &cache = ImageCache::shared();
    // Decoded for the pixels shown here; one in memory with fewer stays until then.
    const QSize shown = ImageCache::shownPixels(QSizeF(size, size));
    m_poster = cache.cached(m_posterUrl);
    // With enough pixels in memory, or an address that is not allowed, there is neither a
    // connection nor a request.
    if (!cache.covers(m_posterUrl, shown) && ImageCache::isAllowed(m_posterUrl)) {
        connect(&cache, &ImageCache::finished, this, [this](const QUrl &url, const QImage &image) {
            // The signal serves all pictures of the cache; other addresses and failed loads leave
            // the present poster alone.
            if (url != m_posterUrl || image.isNull())
                return;
            m_poster = image;
            update();
        });
        cache.request(m_posterUrl, shown);
    }
}

bool PosterPlayButton::hitButton(const QPoint &pos) const {
    // Presses in the corners outside the circle do not count: at size 100 the point (5, 5) is 45
    // off the centre both ways, and 4050 is more than 50 * 50 = 2500.
    const QPointF d = QPointF(pos) - QRectF(rect()).center();
    const qreal r = width() / 2.0;
    return d.x() * d.x() + d.y() * d.y() <= r * r;
}

void PosterPlayButton::keyPressEvent(QKeyEvent *event) {
    // A held Enter clicks once, as its repeats go to the base class.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void PosterPlayButton::paintEvent(QPaintEvent *) {
    const ThemeData &t = Theme::darkThemeData();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF circle = QRectF(rect()).adjusted(2, 2, -2, -2);
    QPainterPath clip;
    clip.addEllipse(circle);
    // The saved state is restored before the icon and the ring, so the round clip applies only to
    // the poster and its shade.
    p.save();
    p.setClipPath(clip);
    if (m_poster.isNull()) {
        p.fillRect(circle, t.posterPlaceholder);
    } else {
        // The picture fills the circle, cropped to its middle.
        const QSizeF size = QSizeF(m_poster.size()).scaled(circle.size(), Qt::KeepAspectRatioByExpanding);
        p.drawImage(QRectF(circle.center().x() - size.width() / 2, circle.center().y() - size.height() / 2,
                           size.width(), size.height()),
                    m_poster);
    }
    // Pressed wins over hovered, so the two tints do not add up.
    if (isDown())
        p.fillRect(circle, t.buttonPressShade);
    else if (underMouse())
        p.fillRect(circle, t.buttonHoverTint);
    p.restore();
    // Half the button's width, at most 64: a button of 100 gets an icon of 50, one of 200 gets 64.
    const int icon = std::min(posterPlayIconSize, width() / 2);
    // The pixmap is made for the screen's pixel ratio, so the whole of it, measured in its own
    // pixels, is drawn into the icon's logical size.
    const QPixmap play = Icons::pixmap(QStringLiteral("play_circle"), Qt::white, icon, devicePixelRatioF());
    p.drawPixmap(QRectF(circle.center().x() - icon / 2.0, circle.center().y() - icon / 2.0, icon, icon), play,
                 QRectF(play.rect()));
    if (hasFocus()) {
        p.setPen(QPen(t.focusRing, 2));
        p.setBrush(Qt::NoBrush);
        // The circle is already 2 inside the widget; one more puts the 2 wide ring just within the
        // poster's edge.
        p.drawEllipse(circle.adjusted(1, 1, -1, -1));
    }
}
