#include "PostButton.h"

#include "GlassWidget.h"
#include "LorvanListModel.h"
#include "classes/ImageCache.h"
#include "generated/S.h"
#include "theme/Theme.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal kPanelHeight = 36; // one line of text and the panel's 10 of spacing

// The suffix goes only to a tag that is there, so an absent height reads "-" without a unit.
QString tagName(const std::optional<Tag> &tag, const QString &suffix = {}) {
    return tag ? tag->name() + suffix : QStringLiteral("-");
}

// The rect the image covers: scaled to fill target, centred, cropped.
QRectF coverRect(const QSizeF &image, const QRectF &target) {
    // The larger ratio wins, so neither side falls short of the target. A 400 x 600 image in a 550
    // x 250 tile has ratios 1.375 and 0.417; it becomes 550 x 825, with 287.5 cut off above and
    // below. An empty image would divide by zero, so callers check for a null poster first.
    const qreal scale = std::max(target.width() / image.width(), target.height() / image.height());
    const QSizeF size = image * scale;
    return QRectF(target.center().x() - size.width() / 2, target.center().y() - size.height() / 2,
                  size.width(), size.height());
}

} // namespace

PostButton::PostButton(QAbstractItemView *view, ImageCache *cache)
    : QStyledItemDelegate(view)
    , m_view(view)
    , m_cache(cache ? cache : &ImageCache::shared())
    , m_blurred(8 * 1024 * 1024) {
    // A poster that arrives repaints the tile that asked for it, and only that one, with
    // the image it came with: asking the cache again could find it already pushed out
    // by the memory bound, and the tiles on screen would push each other out without
    // end. One that fails leaves its tile plain.
    connect(m_cache, &ImageCache::finished, this, [this](const QUrl &url, const QImage &image) {
        // Taken out even when the load failed, so the next paint of the tile may ask again. The
        // persistent index follows its row as others come and go, and turns invalid if the row is
        // removed.
        const QPersistentModelIndex index = m_waiting.take(url);
        if (!m_view || !index.isValid() || image.isNull())
            return;
        if (m_arrived.size() > 64)
            m_arrived.clear(); // tiles scrolled away before painting ask again when back
        m_arrived.insert(url, image);
        m_view->update(index);
    });
}

QStringList PostButton::tagTexts(const ShortLorvanModel &way) {
    return {tagName(way.typeContent()), tagName(way.framerate()), tagName(way.resolution()),
            tagName(way.height(), S::of(nullptr).cm())};
}

QString PostButton::libraryText() {
    return S::of(nullptr).in_library();
}

QStringList PostButton::paintedTexts(const ShortLorvanModel &way) const {
    // Follows the same badge conditions as paintTile, so a text added there belongs here too. The
    // texts are given in full, even where the tile elides them.
    QStringList texts = tagTexts(way);
    texts << way.street() << way.time();
    if (m_saleBadge && showsSaleBadge(way))
        texts << QStringLiteral("₽");
    if (showsLibraryBadge(way))
        texts << libraryText();
    return texts;
}

bool PostButton::showsSaleBadge(const ShortLorvanModel &way) {
    // A bought way never counts as for sale, so a tile shows at most one of the two badges.
    return way.paymentStatus() == 1 && !way.isPurchased();
}

bool PostButton::showsLibraryBadge(const ShortLorvanModel &way) {
    return way.isPurchased();
}

QSize PostButton::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const {
    return {option.rect.width() > 0 ? option.rect.width() : 550, 250};
}

void PostButton::paint(QPainter *painter, const QStyleOptionViewItem &option,
                       const QModelIndex &index) const {
    const auto way = index.data(LorvanListModel::RecordRole).value<ShortLorvanModel>();
    const QUrl url = index.data(LorvanListModel::PosterRole).toUrl();
    QImage poster;
    QImage blur;
    if (url.isValid()) {
        // The poster is decoded for the tile's device pixels: its width in steps, so resizing
        // the window does not decode it again at every size; its height as it is (tiles do not
        // change it), since a step up would ask a 360-high poster for more than it has and
        // keep it whole for a 270-high tile.
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const QSize shown(ImageCache::shownPixels(option.rect.size(), dpr, 128).width(),
                          ImageCache::shownPixels(option.rect.size(), dpr).height());
        const QImage inMemory = m_cache->cached(url);
        poster = inMemory;
        if (poster.isNull())
            poster = m_arrived.take(url);
        else
            m_arrived.remove(url);
        // A poster that arrived and left the memory bound since was decoded for the size
        // asked: asking again would decode it again on every paint. Only one still in
        // memory is asked for more pixels.
        if (poster.isNull() || (!inMemory.isNull() && !m_cache->covers(url, shown))) {
            if (m_waiting.size() > 256)
                m_waiting.clear(); // only ever the few tiles on screen; never grows without bound
            m_waiting.insert(url, index);
            m_cache->request(url, shown);
        }
        if (!poster.isNull()) {
            const qreal drawScale = coverRect(poster.size(), option.rect).width() / poster.width();
            blur = blurredPoster(url, poster, drawScale);
        }
    }
    const bool focused = (option.state & QStyle::State_HasFocus) && m_view && m_view->hasFocus();
    paintTile(painter, option.rect, way, poster, blur, focused, option.state & QStyle::State_MouseOver);
}

QImage PostButton::blurredPoster(const QUrl &url, const QImage &poster, qreal drawScale) const {
    // The URL alone is the key; drawScale counts only when the blur is made, or made again after
    // being pushed out.
    if (const QImage *hit = m_blurred.object(url))
        return *hit;
    auto *image = new QImage(GlassWidget::blurred(poster, GlassWidget::kBlur, drawScale));
    // Copied before the insert, because QCache takes ownership and deletes the image at once if
    // its cost exceeds the limit of 8 MiB. The copy shares its pixels, so it costs little.
    const QImage copy = *image;
    m_blurred.insert(url, image, int(std::max<qsizetype>(1, image->sizeInBytes())));
    return copy;
}

void PostButton::paintTile(QPainter *p, const QRectF &rect, const ShortLorvanModel &way, const QImage &poster,
                           const QImage &blurredPoster, bool focused, bool hovered) const {
    const ThemeData &theme = Theme::darkThemeData();
    const GlassCorners all{kRadius, kRadius, kRadius, kRadius};
    const QPainterPath tile = GlassWidget::shape(rect, all);
    // The view paints all its tiles with one painter, so pens, brushes and fonts set here must not
    // leak into the next tile. The inner save around the poster limits the clip to the image.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setRenderHint(QPainter::SmoothPixmapTransform);

    // Until (or without) a poster the tile is a quiet dark card.
    p->fillPath(tile, theme.surface.lighter(150));
    const QRectF cover = poster.isNull() ? QRectF() : coverRect(poster.size(), rect);
    if (!poster.isNull()) {
        p->save();
        p->setClipPath(tile);
        p->drawImage(cover, poster);
        p->restore();
    }

    const QRectF top(rect.left(), rect.top(), rect.width(), kPanelHeight);
    const QRectF bottom(rect.left(), rect.bottom() + 1 - kPanelHeight, rect.width(), kPanelHeight);
    GlassWidget::paintPanel(*p, top, {kRadius, kRadius, 0, 0}, blurredPoster, cover);
    GlassWidget::paintPanel(*p, bottom, {0, 0, kRadius, kRadius}, blurredPoster, cover);
    const QFont body = theme.font(TextStyle::BodyMedium);
    p->setFont(body);
    p->setPen(theme.onSurface);
    const QRectF topText = top.adjusted(GlassWidget::kPadding + 4, 0, -GlassWidget::kPadding - 4, 0);
    const QStringList tags = tagTexts(way);
    // Equal cells: a text area 500 wide gives four of 125, each text elided at 121 so that
    // neighbours don't touch. tagTexts returns four entries even when tags are absent, so the
    // divisor is never zero.
    const qreal cell = topText.width() / tags.size();
    for (int i = 0; i < tags.size(); ++i) {
        // Spread across: first at the left edge, last at the right, the others centred.
        const Qt::Alignment align = i == 0                 ? Qt::AlignLeft
                                    : i == tags.size() - 1 ? Qt::AlignRight
                                                           : Qt::AlignHCenter;
        const QRectF box(topText.left() + i * cell, topText.top(), cell, topText.height());
        p->drawText(box, align | Qt::AlignVCenter,
                    p->fontMetrics().elidedText(tags[i], Qt::ElideRight, int(cell) - 4));
    }
    const QRectF bottomText = bottom.adjusted(GlassWidget::kPadding + 4, 0, -GlassWidget::kPadding - 4, 0);
    // The time is drawn whole and the street gets what is left. In an area 500 wide, a time of 40
    // and the gap of 12 leave the street 448 before it is elided.
    const int timeWidth = p->fontMetrics().horizontalAdvance(way.time());
    p->drawText(bottomText, Qt::AlignRight | Qt::AlignVCenter, way.time());
    p->drawText(
        bottomText.adjusted(0, 0, -timeWidth - 12, 0), Qt::AlignLeft | Qt::AlignVCenter,
        p->fontMetrics().elidedText(way.street(), Qt::ElideRight, int(bottomText.width()) - timeWidth - 12));

    if (m_saleBadge && showsSaleBadge(way)) {
        // On a 550 x 250 tile at the origin, this disc spans 506 to 540 across and 44 to 78 down,
        // just under the top panel.
        const QRectF badge(rect.right() - 10 - 34, top.bottom() + 8, 34, 34);
        p->setPen(Qt::NoPen);
        p->setBrush(theme.secondary);
        p->drawEllipse(badge);
        QFont f = theme.font(TextStyle::TitleMedium);
        p->setFont(f);
        p->setPen(theme.onSurface);
        p->drawText(badge, Qt::AlignCenter, QStringLiteral("₽"));
    }
    if (showsLibraryBadge(way)) {
        QFont f = theme.font(TextStyle::TitleSmall);
        p->setFont(f);
        const QString library = libraryText();
        // Measured after the badge font is set, as fontMetrics() follows the painter's current
        // font. A text 60 wide gives a badge of 88, with 14 on either side; the corner radius of
        // 15, half the height, rounds its ends fully.
        const qreal w = p->fontMetrics().horizontalAdvance(library) + 28;
        const QRectF badge(rect.center().x() - w / 2, bottom.top() - 8 - 30, w, 30);
        p->setPen(Qt::NoPen);
        p->setBrush(theme.secondary);
        p->drawRoundedRect(badge, 15, 15);
        p->setPen(theme.onSurface);
        p->drawText(badge, Qt::AlignCenter, library);
    }
    if (focused || hovered) {
        p->setBrush(Qt::NoBrush);
        // Focus outranks hover: a tile with both gets the thicker focus outline.
        p->setPen(QPen(focused ? theme.secondary : theme.tileHoverOutline, focused ? 3 : 1.5));
        p->drawPath(GlassWidget::shape(rect.adjusted(1, 1, -1, -1), all));
    }
    p->restore();
}
