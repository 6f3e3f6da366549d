/*
 * Lays out a fixed-height title bar on a one-row, three-column grid and builds the icon buttons it
 * uses. The title spans all three columns, while the leading and action rows sit in the outer
 * cells, which leaves the middle cell for a widget that replaces the title. The back button is
 * made on first demand and its clicks leave as backClicked. An event filter on each icon button
 * copies the tool tip into the accessible name until a dynamic property says the name was set on
 * its own.
 */
#include "AppBar.h"

#include "Icons.h"
#include "Theme.h"
#include "common/FilePrivate.h"
#include "generated/S.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace {
namespace LORVANS_UNITY_ID {
// Set by setSpokenName; while it is true, TipAsName leaves the accessible name alone.
constexpr const char *kOwnName = "spokenNameOwn";

// Keeps an icon button's accessible name equal to its tool tip.
class TipAsName : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::ToolTipChange) {
            auto *w = static_cast<QWidget *>(watched);
            if (!w->property(kOwnName).toBool())
                w->setAccessibleName(w->toolTip());
        }
        // The change is only observed; false lets the button handle the event too.
        return false;
    }
};
} // namespace LORVANS_UNITY_ID
} // namespace

AppBar::AppBar(QWidget *parent)
    : QWidget(parent)
    , m_title(new QLabel(this))
    , m_leading(new QHBoxLayout)
    , m_actions(new QHBoxLayout) {
    setObjectName(QStringLiteral("titleBar"));
    setFixedHeight(kHeight);
    setAutoFillBackground(true);
    const ThemeData &theme = Theme::darkThemeData();
    QPalette p = palette();
    p.setColor(QPalette::Window, theme.primary);
    setPalette(p);
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(theme.font(TextStyle::TitleSmall));
    m_title->setAlignment(Qt::AlignCenter);

    // The title spans the whole bar so it stays centred whatever stands at the sides.
    auto *layout = m_grid = new QGridLayout(this);
    layout->setContentsMargins(8, 0, 15, 0);
    layout->addWidget(m_title, 0, 0, 1, 3);
    m_leading->setSpacing(4);
    m_actions->setSpacing(4);
    layout->addLayout(m_leading, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    layout->addLayout(m_actions, 0, 2, Qt::AlignRight | Qt::AlignVCenter);
    // Only the empty middle column stretches, which pushes the side rows to the edges.
    layout->setColumnStretch(1, 1);
}

void AppBar::setTitle(const QString &title) {
    m_title->setText(title);
}

void AppBar::setBackVisible(bool visible) {
    // Hiding a button that was never made needs no work, so backButton() stays null until the
    // first setBackVisible(true).
    if (!m_back && !visible)
        return;
    if (!m_back) {
        m_back = iconButton(QStringLiteral("arrow_back"), QStringLiteral("backButton"), S::of(this).back(),
                            25, this);
        m_leading->addWidget(m_back);
        connect(m_back, &QToolButton::clicked, this, &AppBar::backClicked);
    }
    m_back->setVisible(visible);
}

void AppBar::setTitleWidget(QWidget *widget) {
    // Hidden rather than deleted: it spans the cell the widget takes, and setTitle and titleLabel
    // still use it.
    m_title->hide();
    m_grid->setHorizontalSpacing(10);
    m_grid->addWidget(widget, 0, 1, Qt::AlignVCenter);
}

void AppBar::addAction(QWidget *widget) {
    m_actions->addWidget(widget);
}

QToolButton *AppBar::iconButton(const QString &icon, const QString &objectName, const QString &tip,
                                int iconSize, QWidget *parent) {
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setIcon(Icons::icon(icon, Qt::white, iconSize));
    button->setIconSize({iconSize, iconSize});
    button->setMinimumSize(40, 40);
    // The button is the filter's parent, so the filter is destroyed with it.
    button->installEventFilter(new LORVANS_UNITY_ID::TipAsName(button));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoRaise(true);
    return button;
}

void AppBar::setSpokenName(QToolButton *button, const QString &name) {
    // Marked before naming, so a later setToolTip no longer replaces the name.
    button->setProperty(LORVANS_UNITY_ID::kOwnName, true);
    button->setAccessibleName(name);
}
