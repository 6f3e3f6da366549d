/*
 * Builds one of two fixed layouts from the content when constructed and afterwards changes only
 * the cart control. A purchased way gets a text and a button, and the constructor returns there;
 * otherwise a licence text stands above a grid for the duration, the cart cell and the price. The
 * cart cell starts empty, and setCart fills it through fillCell on each call. Clicks leave as
 * signals, so the panel changes no cart itself.
 */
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
#include <QVBoxLayout>

namespace {
constexpr int salePanelMaxWidth = 1000;
constexpr int saleSideGap = 20;
} // namespace

SalePanel::SalePanel(const Content &content, QWidget *parent)
    : QWidget(parent) {
    const S &s = S::of(this);
    setObjectName(QStringLiteral("salePanel"));
    // A QWidget subclass needs this to paint a background set by a style sheet.
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(150);
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, -4);
    shadow->setColor(Theme::darkThemeData().panelShadow);
    setGraphicsEffect(shadow);

    auto *centring = new QHBoxLayout(this);
    centring->setContentsMargins(saleSideGap, 16, saleSideGap, 16);
    auto *inner = new QWidget;
    // The cap applies to the panel with its side gaps: 1000 - 2 * 20 = 960 for the content,
    // however wide the window.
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
        // m_cartCell stays null on this path, which is what setCart tests.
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
    // The counter lets the price move up to row 0 when there is no duration; otherwise the
    // duration takes row 0 and the price row 1.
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
    // The cell shares the price's row, in the stretching column 0, while the two text columns keep
    // at least 80 each.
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
