#pragma once
// The navigation control of the main screen in one of its three shapes: the
// bottom bar, the compact rail, or the extended rail (optionally with its lime
// trailing accent, a stripe along the rail's edge). Tells which destination was chosen; keeps no choice of
// its own beyond showing the selected one.

#include "NavigationDestination.h"

#include <QList>
#include <QWidget>

class QButtonGroup;
class QLabel;

class IndexNavigation : public QWidget {
    Q_OBJECT
public:
    using Shape = NavigationDestination::Shape;
    // Width of the lime stripe down the extended rail's edge in the widest layouts.
    static constexpr int kAccentWidth = 3;

    struct Destination {
        QString icon;
        QString selectedIcon;
    };

    IndexNavigation(Shape shape, const QList<Destination> &destinations, QWidget *parent = nullptr);

    Shape shape() const { return m_shape; }
    // The destinations' labels; the rail's "Menu" heading follows the current language.
    void setLabels(const QStringList &labels);
    void setSelected(int index);
    void setTrailingVisible(bool visible);
    bool trailingVisible() const { return m_trailingVisible; }
    NavigationDestination *destination(int index) const;
    // Width of a rail, height of the bar.
    int thickness() const;

signals:
    void destinationChosen(int index);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Shape m_shape;
    QButtonGroup *m_group;
    QList<NavigationDestination *> m_destinations;
    bool m_trailingVisible = false;
};
