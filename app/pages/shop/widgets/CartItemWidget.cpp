/*
 * Builds one cart row from a CartItem and reports the wish to remove it; the row does not take
 * itself out of the cart. The way's id is kept from construction and goes out with removeClicked,
 * whether the button was pressed by mouse, Space or Enter. The poster looks after itself: it
 * paints what the shared image cache holds and repaints when a better picture arrives. Texts and
 * price are set once, so rebuild() only renews the button's wording.
 */
#include "CartItemWidget.h"

#include "classes/ImageCache.h"
#include "common/FilePrivate.h"
#include "generated/S.h"
#include "pages/common/Labels.h"
#include "theme/AppBar.h"
#include "theme/Theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
namespace LORVANS_UNITY_ID {

constexpr QSize posterSize(80, 45);
constexpr int posterRadius = 6;

// The way's poster from the shared cache, cropped to its box; a plain box until it comes.
class PosterThumb : public QWidget {
public:
    explicit PosterThumb(const QString &url)
        : m_url(url) {
        setObjectName(QStringLiteral("cartPoster"));
        setFixedSize(posterSize);
        ImageCache &cache = ImageCache::shared();
        // Decoded for the pixels shown here; one in memory with fewer stays until then.
        const QSize shown = ImageCache::shownPixels(QSizeF(posterSize));
        m_image = cache.cached(m_url);
        // Nothing is requested when the picture in memory has enough pixels or the address is not
        // allowed; the thumbnail then keeps what it has, if only the plain box.
        if (!cache.covers(m_url, shown) && ImageCache::isAllowed(m_url)) {
            // Connected before the request, so an answer given during the call would not be
            // missed.
            connect(&cache, &ImageCache::finished, this, [this](const QUrl &url, const QImage &image) {
                // The cache announces every picture to all listeners, so each thumbnail picks out
                // its own address. A null image is ignored, which keeps a smaller picture already
                // shown.
                if (url != m_url || image.isNull())
                    return;
                m_image = image;
                update();
            });
            cache.request(m_url, shown);
        }
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), posterRadius, posterRadius);
        // The clip rounds the corners of both the placeholder and the picture, and cuts off what
        // sticks out of the box.
        p.setClipPath(clip);
        if (m_image.isNull()) {
            p.fillRect(rect(), Theme::darkThemeData().posterPlaceholder);
            return;
        }
        // Scaled until both sides cover the box, then centred: a 100x100 picture becomes 80x80 in
        // the 80x45 box and is drawn at y = (45 - 80) / 2 = -17.5, losing 17.5 pixels at the top
        // and at the bottom.
        const QSizeF size =
            QSizeF(m_image.size()).scaled(QSizeF(this->size()), Qt::KeepAspectRatioByExpanding);
        p.drawImage(QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size),
                    m_image);
    }

private:
    QUrl m_url;
    QImage m_image;
};

} // namespace LORVANS_UNITY_ID
} // namespace

CartItemWidget::CartItemWidget(const CartItem &item, QWidget *parent)
    : QFrame(parent)
    , m_wayId(item.way().uuid())
    , m_remove(AppBar::iconButton(QStringLiteral("close"), QStringLiteral("removeFromCart"), QString()))
    , m_street(textLabel(item.way().street(), TextStyle::BodyLarge))
    , m_tags(textLabel(item.tagsText(), TextStyle::BodySmall))
    , m_price(textLabel(item.price().withSign(item.currency()), TextStyle::BodyLarge)) {
    setObjectName(QStringLiteral("cartItem"));
    // The button and the price have fixed widths, so they line up from row to row whatever the
    // texts between them need.
    m_remove->setFixedWidth(kRemoveWidth);
    m_remove->setFocusPolicy(Qt::StrongFocus);
    // The key presses go to the button and not to this row, so eventFilter() has to watch it.
    m_remove->installEventFilter(this);
    m_street->setObjectName(QStringLiteral("cartStreet"));
    m_street->setWordWrap(true);
    m_tags->setObjectName(QStringLiteral("cartTags"));
    m_tags->setWordWrap(true);
    m_price->setObjectName(QStringLiteral("cartPrice"));
    m_price->setFixedWidth(kPriceWidth);
    m_price->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // The street, an empty line, the tags.
    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 8, 0, 8);
    texts->setSpacing(0);
    texts->addWidget(m_street);
    // The gap is one line of the street's font, measured once while the row is built.
    texts->addSpacing(m_street->fontMetrics().height());
    texts->addWidget(m_tags);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(m_remove);
    // Without an address m_poster stays null and the texts move left into its place, so callers of
    // poster() must expect null.
    if (const QString url = item.way().posterUrl(); !url.isEmpty()) {
        m_poster = new LORVANS_UNITY_ID::PosterThumb(url);
        layout->addWidget(m_poster, 0, Qt::AlignVCenter);
    }
    // The stretch of 1 gives the texts all the width left over, where they wrap.
    layout->addLayout(texts, 1);
    layout->addWidget(m_price);

    connect(m_remove, &QToolButton::clicked, this, [this] { emit removeClicked(m_wayId); });
    rebuild();
}

void CartItemWidget::rebuild() {
    // The button shows an icon and no words, so the tool tip and the name read out by screen
    // readers must both carry the meaning. The constructor calls this once; after a change of
    // language it has to be called again.
    m_remove->setToolTip(S::of(this).remove_from_cart());
    m_remove->setAccessibleName(S::of(this).remove_from_cart());
}

bool CartItemWidget::eventFilter(QObject *watched, QEvent *event) {
    // Enter removes too, as Space does on any button.
    if (watched == m_remove && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // click() emits clicked as a mouse press does, so removal has a single path; returning
            // true keeps the key from the button itself.
            m_remove->click();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}
