#include "SalePanel.h"

#include "CellWidget.h"
#include "controls/SimpleButton.h"
#include "controls/SimpleButtonBorder.h"
#include "generated/S.h"
#include "pages/common/Labels.h"
#include "theme/Spinner.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int salePanelMaxWidth = 1000;
constexpr int saleSideGap = 20;

// The panel's drop shadow, kept. Qt's effect renders the whole panel into a new pixmap and
// blurs a new image on every paint, and its shadow falls on the player above, so every video
// frame repainted the panel that way (two images of the panel's size, mapped and zero-filled
// per frame). The panel is opaque within its shape whatever it shows, so its shadow changes
// only with its size: it is made once per size, as Qt makes it, and the panel itself is
// drawn straight on top.
class SalePanelShadow final : public QGraphicsDropShadowEffect {
public:
    using QGraphicsDropShadowEffect::QGraphicsDropShadowEffect;

protected:
    void draw(QPainter *painter) override {
        // Device pixels one to one with the panel's: on a scaled screen Qt's own way.
        if (!qFuzzyCompare(painter->device()->devicePixelRatioF(), 1.0)) {
            QGraphicsDropShadowEffect::draw(painter);
            return;
        }
        const QRect device = sourceBoundingRect(Qt::DeviceCoordinates).toAlignedRect();
        if (m_shadow.isNull() || device.size() != m_sourceSize)
            makeShadow(device);
        if (!m_shadow.isNull()) {
            const QTransform transform = painter->worldTransform();
            painter->setWorldTransform(QTransform());
            painter->drawImage(device.topLeft() + m_shadowOffset, m_shadow);
            painter->setWorldTransform(transform);
        }
        drawSource(painter);
    }
    void sourceChanged(ChangeFlags flags) override {
        QGraphicsDropShadowEffect::sourceChanged(flags);
        m_shadow = QImage();
    }

private:
    // What Qt's effect draws, less the panel: where the panel is opaque its shadow is never
    // seen; under its soft edges the shadow is worked back from what was drawn over it.
    void makeShadow(const QRect &device) {
        m_shadow = QImage();
        m_sourceSize = device.size();
        QPoint offset;
        const QPixmap source = sourcePixmap(Qt::DeviceCoordinates, &offset, PadToEffectiveBoundingRect);
        if (source.isNull())
            return;
        QImage drawn(source.size(), QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        {
            // Qt's effect draws in device coordinates: the window maps them onto the image.
            QPainter p(&drawn);
            p.setWindow(QRect(offset, source.size()));
            p.setViewport(drawn.rect());
            QGraphicsDropShadowEffect::draw(&p);
        }
        const QImage panel = source.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < drawn.height(); ++y) {
            auto *out = reinterpret_cast<QRgb *>(drawn.scanLine(y));
            const auto *over = reinterpret_cast<const QRgb *>(panel.constScanLine(y));
            for (int x = 0; x < drawn.width(); ++x) {
                const int cover = qAlpha(over[x]);
                if (cover == 0)
                    continue;
                if (cover == 255) {
                    out[x] = 0;
                    continue;
                }
                const auto under = [cover](int all, int part) {
                    return std::clamp((all - part) * 255 / (255 - cover), 0, 255);
                };
                const int a = under(qAlpha(out[x]), cover);
                out[x] = qRgba(std::min(under(qRed(out[x]), qRed(over[x])), a),
                               std::min(under(qGreen(out[x]), qGreen(over[x])), a),
                               std::min(under(qBlue(out[x]), qBlue(over[x])), a), a);
            }
        }
        m_shadow = std::move(drawn);
        m_shadowOffset = offset - device.topLeft();
    }

    QImage m_shadow; // premultiplied, in device pixels
    QSize m_sourceSize;
    QPoint m_shadowOffset; // of the shadow's image from the panel's top left, device pixels
};
} // namespace

SalePanel::SalePanel(const Content &content, QWidget *parent)
    : QWidget(parent) {
    const S &s = S::of(this);
    setObjectName(QStringLiteral("salePanel"));
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(150);
    auto *shadow = new SalePanelShadow(this);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, -4);
    shadow->setColor(Theme::darkThemeData().panelShadow);
    setGraphicsEffect(shadow);

    auto *centring = new QHBoxLayout(this);
    centring->setContentsMargins(saleSideGap, 16, saleSideGap, 16);
    auto *inner = new QWidget;
    inner->setMaximumWidth(salePanelMaxWidth - 2 * saleSideGap);
    centring->addWidget(inner, 1);

    if (content.purchased) {
        auto *row = new QHBoxLayout(inner);
        row->setContentsMargins(0, 0, 0, 0);
        auto *text = textLabel(s.in_library(), TextStyle::TitleMedium);
        text->setObjectName(QStringLiteral("inLibrary"));
        row->addWidget(text, 1);
        auto *view = new SimpleButton(
            s.view(), [this] { emit viewPurchases(); }, 200, 45, 20);
        view->setObjectName(QStringLiteral("viewPurchases"));
        row->addWidget(view);
        return;
    }

    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *licence = textLabel(s.lorvan_only_lic(), TextStyle::BodyMedium);
    licence->setObjectName(QStringLiteral("licenceText"));
    licence->setWordWrap(true);
    column->addWidget(licence);
    auto *table = new QGridLayout;
    table->setHorizontalSpacing(8);
    table->setVerticalSpacing(6);
    table->setColumnStretch(0, 1);
    table->setColumnMinimumWidth(1, 80);
    table->setColumnMinimumWidth(2, 80);
    int row = 0;
    if (!content.duration.isNull()) {
        auto *label = textLabel(s.video() + u':', TextStyle::BodyMedium);
        auto *time = textLabel(content.duration, TextStyle::TitleSmall);
        time->setObjectName(QStringLiteral("videoDuration"));
        table->addWidget(label, row, 1, Qt::AlignRight | Qt::AlignVCenter);
        table->addWidget(time, row, 2, Qt::AlignRight | Qt::AlignVCenter);
        ++row;
    }
    m_cartCell = cellWidget(nullptr, QStringLiteral("cartCell"));
    table->addWidget(m_cartCell, row, 0);
    table->addWidget(textLabel(s.price() + QStringLiteral(": "), TextStyle::BodyMedium), row, 1,
                     Qt::AlignRight | Qt::AlignVCenter);
    auto *price = textLabel(content.price, TextStyle::TitleMedium);
    price->setObjectName(QStringLiteral("price"));
    table->addWidget(price, row, 2, Qt::AlignRight | Qt::AlignVCenter);
    column->addLayout(table);
    column->addStretch();
}

void SalePanel::setCart(Cart cart) {
    if (!m_cartCell)
        return;
    const S &s = S::of(this);
    QWidget *control = nullptr;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    switch (cart) {
    case Cart::SignInFirst: {
        auto *hint = textLabel(s.login_required_for_cart(), TextStyle::BodyMedium);
        hint->setObjectName(QStringLiteral("loginForCart"));
        hint->setWordWrap(true);
        control = hint;
        // No alignment lets the wrapped hint fill the cell; with one, it would be held to its size
        // hint.
        alignment = Qt::Alignment();
        break;
    }
    case Cart::Waiting:
        control = new Spinner(nullptr, 24);
        break;
    case Cart::Purchased:
        control = textLabel(s.in_library(), TextStyle::BodyMedium);
        break;
    case Cart::InCart:
        control = new SimpleButtonBorder(
            s.remove_from_cart(), [this] { emit removeFromCart(); }, 30);
        control->setObjectName(QStringLiteral("removeFromCart"));
        break;
    case Cart::None:
        // An empty widget takes the place of the former control, as fillCell needs some content to
        // add.
        control = new QWidget;
        control->setObjectName(QStringLiteral("noCartControl"));
        break;
    case Cart::NotInCart:
        control = new SimpleButton(
            s.add_to_cart(), [this] { emit addToCart(); }, 200, 30, 20);
        control->setObjectName(QStringLiteral("addToCart"));
        break;
    }
    // Every case above sets control, so it is not null here; the cell takes ownership of it and
    // the earlier control is discarded.
    fillCell(m_cartCell, control, alignment);
}
