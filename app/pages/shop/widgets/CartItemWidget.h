#pragma once
// One row of the cart: the remove (×) button, the way's poster when the cart carries one,
// the street with the tags below it, and the price in the item's own currency.

#include "records/CartItem.h"

#include <QFrame>

class QLabel;
class QToolButton;

class CartItemWidget : public QFrame {
    Q_OBJECT
public:
    static constexpr int kRemoveWidth = 70;
    static constexpr int kPriceWidth = 90;

    explicit CartItemWidget(const CartItem &item, QWidget *parent = nullptr);

    QString wayId() const { return m_wayId; }
    QToolButton *removeButton() const { return m_remove; }
    QLabel *streetLabel() const { return m_street; }
    QLabel *tagsLabel() const { return m_tags; }
    QLabel *priceLabel() const { return m_price; }
    // The poster thumbnail; null when the cart named no poster.
    QWidget *poster() const { return m_poster; }
    // The remove button's tool tip, in the current language.
    void rebuild();

signals:
    void removeClicked(const QString &wayId);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_wayId;
    QToolButton *m_remove;
    QWidget *m_poster = nullptr;
    QLabel *m_street;
    QLabel *m_tags;
    QLabel *m_price;
};
