/*
 * Lays the bar out as a one-row grid of three columns: leading buttons in the first, actions in
 * the last and the title across all three. setTitleWidget swaps that title for a widget in the
 * middle column. The back arrow is made on first need, and its clicks are passed on as
 * backClicked.
 */
#include "AppBar.h"

#include "Icons.h"
#include "Theme.h"
#include "generated/S.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

AppBar::AppBar(QWidget *parent)
    : QWidget(parent)
    , m_title(new QLabel(this))
    , m_leading(new QHBoxLayout)
    , m_actions(new QHBoxLayout) {
    setObjectName(QStringLiteral("titleBar"));
    setFixedHeight(kHeight);
    // Without this a plain child widget would not paint the Window colour set below.
    setAutoFillBackground(true);
    const ThemeData &theme = Theme::darkThemeData();
    QPalette p = palette();
    p.setColor(QPalette::Window, theme.primary);
    setPalette(p);
    m_title->setObjectName(QStringLiteral("title"));
    // Markup in a title is shown as typed, not interpreted.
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
    // The middle column takes the spare width, which keeps the actions at the right edge and gives
    // a title widget its room.
    layout->setColumnStretch(1, 1);
}

void AppBar::setTitle(const QString &title) {
    m_title->setText(title);
}

void AppBar::setBackVisible(bool visible) {
    // Hiding an arrow that was never made needs no work, so backButton() stays null until the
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
    // The label is hidden, not deleted, so setTitle and titleLabel() can still be called.
    m_title->hide();
    m_grid->setHorizontalSpacing(10);
    m_grid->addWidget(widget, 0, 1, Qt::AlignVCenter);
}

void AppBar::addAction(QWidget *widget) {
    m_actions->addWidget(widget);
}

// With no parent given, the caller owns the button until a widget or its layout takes it.
QToolButton *AppBar::iconButton(const QString &icon, const QString &objectName, const QString &tip,
                                int iconSize, QWidget *parent) {
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setIcon(Icons::icon(icon, Qt::white, iconSize));
    button->setIconSize({iconSize, iconSize});
    button->setMinimumSize(40, 40);
    button->setToolTip(tip);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoRaise(true);
    return button;
}
