#pragma once
// The title bar of a screen, as the theme gives it: 56 high on the near-black
// primary colour, the title centred in 13-point bold, the back arrow at the left
// (shown by whoever knows there is somewhere to go back to) and action buttons of
// 25-point icons at the right.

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
    // The arrow at the left; a click says backClicked.
    void setBackVisible(bool visible);
    QToolButton *backButton() const { return m_back; }
    // A widget in place of the title, filling the room between the leading button and the
    // actions (a search box).
    void setTitleWidget(QWidget *widget);
    // Actions stand left to right in the order added.
    void addAction(QWidget *widget);

    // A flat icon button at least 40 by 40, as app bars and page rows use them. A picture
    // says nothing to a screen reader, so the tool tip names it, now and whenever it
    // changes, unless setSpokenName gave it a name of its own.
    static QToolButton *iconButton(const QString &icon, const QString &objectName, const QString &tip,
                                   int iconSize = 25, QWidget *parent = nullptr);
    // The accessible name of an icon button whose tip is no name ("F5", "+", an address).
    static void setSpokenName(QToolButton *button, const QString &name);

signals:
    void backClicked();

private:
    QLabel *m_title;
    QHBoxLayout *m_leading;
    QHBoxLayout *m_actions;
    QGridLayout *m_grid;
    QToolButton *m_back = nullptr;
};
