/*
 * Builds and paints the main screen's navigation in the shape given at construction, which stays
 * fixed from then on. The constructor makes one button per destination and uses its position in
 * the list as its id in the button group, so a click leaves as destinationChosen with that index.
 * A click alone marks nothing as selected; the owner does that through setSelected. The buttons
 * have no text until setLabels is called.
 */
#include "IndexNavigation.h"

#include "generated/S.h"
#include "theme/IconLabel.h"
#include "theme/Icons.h"
#include "theme/Theme.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// The box at the head of the extended rail: "Menu" and the open-menu icon.
class MenuHeader : public QWidget {
public:
    explicit MenuHeader(QWidget *parent = nullptr)
        : QWidget(parent) {
        const ThemeData &t = Theme::darkThemeData();
        setFixedHeight(56);
        auto *label = new QLabel;
        // The label is still empty; setLabels looks it up by this name, so the two strings must
        // stay the same.
        label->setObjectName(QStringLiteral("menuTitle"));
        label->setFont(t.font(TextStyle::TitleMedium));
        auto *icon = new IconLabel(QStringLiteral("menu_open"), t.onSurface, 24);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(18, 0, 14, 0);
        row->addWidget(label);
        row->addStretch();
        row->addWidget(icon);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The half-pixel inset centres the 1-pixel pen inside the widget: at height 56 the path
        // runs from 0.5 to 55.5 and the stroke covers 0 to 56, so no edge is cut off.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 15, 15);
        const ThemeData &t = Theme::darkThemeData();
        p.fillPath(path, t.panel);
        p.setPen(QPen(t.panelOutline, 1));
        p.drawPath(path);
    }
};

} // namespace

IndexNavigation::IndexNavigation(Shape shape, const QList<Destination> &destinations, QWidget *parent)
    : QWidget(parent)
    , m_shape(shape)
    , m_group(new QButtonGroup(this)) {
    // The group only turns clicks into indexes; which destination is selected is kept by the
    // destinations themselves.
    m_group->setExclusive(false);
    for (int i = 0; i < destinations.size(); ++i) {
        auto *d = new NavigationDestination(shape, destinations[i].icon, destinations[i].selectedIcon);
        d->setObjectName(QStringLiteral("destination%1").arg(i));
        m_group->addButton(d, i);
        m_destinations.append(d);
    }
    connect(m_group, &QButtonGroup::idClicked, this, &IndexNavigation::destinationChosen);

    if (shape == Shape::Bar) {
        setObjectName(QStringLiteral("bottomBar"));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(8, 0, 8, 0);
        row->setSpacing(0);
        // Equal stretch factors share the bar's width among the destinations.
        for (NavigationDestination *d : std::as_const(m_destinations))
            row->addWidget(d, 1);
        // A widget holds one layout, so the bar must leave before the rails' column is made.
        return;
    }

    auto *column = new QVBoxLayout(this);
    column->setSpacing(4);
    if (shape == Shape::CompactRail) {
        setObjectName(QStringLiteral("compactRail"));
        // The 1 on the right keeps the buttons off the divider that paintEvent draws in the last
        // pixel column. The extended rail does the same with 13 against 12 on the left.
        column->setContentsMargins(0, 16, 1, 16);
        auto *menu = new IconLabel(QStringLiteral("menu"), Theme::darkThemeData().onSurface, 24);
        menu->setObjectName(QStringLiteral("menuIcon"));
        menu->setAlignment(Qt::AlignCenter);
        menu->setFixedHeight(48);
        column->addWidget(menu);
        column->addSpacing(12);
    } else {
        setObjectName(QStringLiteral("extendedRail"));
        column->setContentsMargins(12, 16, 13, 16);
        auto *header = new MenuHeader;
        header->setObjectName(QStringLiteral("menuHeader"));
        column->addWidget(header);
        column->addSpacing(16);
    }
    for (NavigationDestination *d : std::as_const(m_destinations))
        column->addWidget(d);
    column->addStretch(1);
}

// The heading exists only in the extended rail, so the other shapes skip it. With fewer labels
// than destinations the remaining ones keep their text, and surplus labels are ignored.
void IndexNavigation::setLabels(const QStringList &labels) {
    if (auto *title = findChild<QLabel *>(QStringLiteral("menuTitle")))
        title->setText(S::of(this).menu());
    for (int i = 0; i < m_destinations.size() && i < labels.size(); ++i) {
        m_destinations[i]->setText(labels[i]);
        m_destinations[i]->setAccessibleName(labels[i]);
        m_destinations[i]->setToolTip(labels[i]);
    }
}

// An index outside the list, such as -1, leaves no destination selected.
void IndexNavigation::setSelected(int index) {
    for (int i = 0; i < m_destinations.size(); ++i)
        m_destinations[i]->setSelected(i == index);
}

void IndexNavigation::setTrailingVisible(bool visible) {
    // The bar and the compact rail ignore the request, so trailingVisible() stays false for them.
    m_trailingVisible = visible && m_shape == Shape::ExtendedRail;
    update();
}

NavigationDestination *IndexNavigation::destination(int index) const {
    // Gives null for an index out of range.
    return m_destinations.value(index);
}

// The rails' sizes include the divider's pixel: 81 is 80 plus 1, and 265 is 264 plus 1.
int IndexNavigation::thickness() const {
    switch (m_shape) {
    case Shape::Bar:
        return 80;
    case Shape::CompactRail:
        return 81;
    case Shape::ExtendedRail:
        return 265;
    }
    return 80;
}

void IndexNavigation::paintEvent(QPaintEvent *) {
    const ThemeData &t = Theme::darkThemeData();
    QPainter p(this);
    const QColor line = t.navDivider;
    if (m_shape == Shape::Bar) {
        // The background goes first, since the line or stripe is painted over its edge.
        p.fillRect(rect(), t.navBar);
        p.fillRect(QRect(0, 0, width(), 1), line);
    } else if (m_trailingVisible) {
        // The widest layouts' lime accent: a stripe down the rail's edge, not a box of its own.
        p.fillRect(rect(), t.primary);
        p.fillRect(QRect(width() - kAccentWidth, 0, kAccentWidth, height()), t.accent);
    } else {
        p.fillRect(rect(), t.primary);
        p.fillRect(QRect(width() - 1, 0, 1, height()), line);
    }
}
