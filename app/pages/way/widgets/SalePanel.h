#pragma once
// The panel fixed below a way on sale: for a bought way "in the library" with the way
// to the purchases; otherwise the licence line, the video's duration where it applies,
// the cart control and the price.

#include <QWidget>

class QWidget;

class SalePanel : public QWidget {
    Q_OBJECT
public:
    struct Content {
        bool purchased = false;
        QString duration; // empty: no duration row
        QString price;
    };
    explicit SalePanel(const Content &content, QWidget *parent = nullptr);

    // The cart control as the viewer and the cart request stand; None for the author.
    enum class Cart { SignInFirst, Waiting, Purchased, InCart, NotInCart, None };
    void setCart(Cart cart);

signals:
    void viewPurchases();
    void addToCart();
    void removeFromCart();

private:
    QWidget *m_cartCell = nullptr;
};
