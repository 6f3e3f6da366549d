#pragma once
// One destination of the main screen's navigation: an icon (outlined, or filled
// when selected) with its label, drawn in the shape of the bar or rail it sits in.
// Reachable with Tab and activated with Enter or Space.

#include <QAbstractButton>

class NavigationDestination : public QAbstractButton {
    Q_OBJECT
public:
    enum class Shape { Bar, CompactRail, ExtendedRail };

    NavigationDestination(Shape shape, const QString &icon, const QString &selectedIcon,
                          QWidget *parent = nullptr);

    Shape shape() const { return m_shape; }
    // Not the button's checked state: an exclusive group would let Tab reach only
    // the selected destination.
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    Shape m_shape;
    QString m_icon;
    QString m_selectedIcon;
    bool m_hovered = false;
    bool m_selected = false;
};
