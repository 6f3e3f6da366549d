#pragma once
// The way tile as a painting delegate: the poster covering the tile, a glass
// panel with the four tags on top, the street and duration on a glass panel at
// the bottom, and the sale and library badges. One delegate paints every tile of
// a view, so ten thousand tiles cost what the visible ones cost.

#include <QCache>
#include <QHash>
#include <QImage>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QUrl>

class ImageCache;
class ShortLorvanModel;

class PostButton : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRadius = 20;

    // cache null: the shared poster cache.
    explicit PostButton(QAbstractItemView *view, ImageCache *cache = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The texts of the top panel, left to right: "-" for an absent tag.
    static QStringList tagTexts(const ShortLorvanModel &way);
    static bool showsSaleBadge(const ShortLorvanModel &way);
    // Off: tiles are drawn as if no way were for sale (the search's tiles carry no sale state).
    void setSaleBadgeShown(bool shown) { m_saleBadge = shown; }
    bool saleBadgeShown() const { return m_saleBadge; }
    static bool showsLibraryBadge(const ShortLorvanModel &way);
    // The badge of a bought way, in the current language.
    static QString libraryText();
    // Every text a tile paints for way, in the order painted.
    QStringList paintedTexts(const ShortLorvanModel &way) const;

    // Paints one tile into rect; poster and its blurred form may be null.
    void paintTile(QPainter *painter, const QRectF &rect, const ShortLorvanModel &way, const QImage &poster,
                   const QImage &blurredPoster, bool focused, bool hovered) const;

private:
    QImage blurredPoster(const QUrl &url, const QImage &poster, qreal drawScale) const;

    QPointer<QAbstractItemView> m_view;
    ImageCache *m_cache;
    bool m_saleBadge = true;
    mutable QCache<QUrl, QImage> m_blurred;               // cost: bytes
    mutable QHash<QUrl, QPersistentModelIndex> m_waiting; // tiles waiting for their poster
    mutable QHash<QUrl, QImage> m_arrived;                // delivered, not yet painted
};
