#pragma once
// The title bar of a screen, as the theme gives it: 56 high on the near-black
// primary colour, the title centred in 13-point bold, an optional leading button
// (back) at the left and action buttons of 25-point icons at the right.

#include <QWidget>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QToolButton;

class AppBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 56;

    explicit AppBar(QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QLabel *titleLabel() const { return m_title; }
    void setLeading(QWidget *widget);
    // A widget in place of the title, filling the room between the leading button and the
    // actions (a search box).
    void setTitleWidget(QWidget *widget);
    // Actions stand left to right in the order added.
    void addAction(QWidget *widget);

    // A flat icon button at least 40 by 40, as app bars and page rows use them.
    static QToolButton *iconButton(const QString &icon, const QString &objectName, const QString &tip,
                                   int iconSize = 25, QWidget *parent = nullptr);

private:
    QLabel *m_title;
    QHBoxLayout *m_leading;
    QHBoxLayout *m_actions;
    QGridLayout *m_grid;
};
