/*
 * Lays out a fixed-height row and turns button clicks into signals, leaving the work to whoever
 * connects. The constructor builds everything but the project control: its cell stays empty until
 * setProject is first called. Each later call replaces the cell's content through fillCell, so the
 * button is made and connected afresh.
 */
#include "DateBar.h"

#include "CellWidget.h"
#include "generated/S.h"
#include "pages/common/Labels.h"
#include "theme/AppBar.h"
#include "theme/Spinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace {
constexpr int sideGap = 20;

QToolButton *barButton(const QString &objectName, const QString &icon, const QString &tip, QWidget *parent) {
    auto *button = AppBar::iconButton(icon, objectName, tip, 24, parent);
    button->setFixedWidth(40);
    return button;
}
} // namespace

DateBar::DateBar(const QString &date, bool withMenu, QWidget *parent)
    : QWidget(parent)
    , m_projectCell(cellWidget(this, QStringLiteral("projectCell"))) {
    setObjectName(QStringLiteral("dateBar"));
    setFixedHeight(60);
    auto *bar = new QHBoxLayout(this);
    bar->setContentsMargins(sideGap - 4, 0, sideGap - 4, 0);
    bar->setSpacing(0);
    m_projectCell->setFixedWidth(40);
    bar->addWidget(m_projectCell);
    // An empty date shows dashes in its place; a present one gets a leading space.
    auto *dateLabel =
        textLabel(date.isEmpty() ? QStringLiteral("-- --") : u' ' + date, TextStyle::TitleSmall);
    dateLabel->setObjectName(QStringLiteral("recordDate"));
    dateLabel->setAlignment(Qt::AlignCenter);
    bar->addWidget(dateLabel, 1);
    if (withMenu) {
        auto *menu =
            barButton(QStringLiteral("menuButton"), QStringLiteral("more_vert"), S::of(this).more(), this);
        connect(menu, &QToolButton::clicked, this, &DateBar::menuClicked);
        bar->addWidget(menu);
    } else {
        // Reserves the 40 of the absent menu button, so the date keeps its place with or without
        // the menu.
        bar->addSpacing(40);
    }
    auto *share =
        barButton(QStringLiteral("shareButton"), QStringLiteral("share"), S::of(this).share(), this);
    connect(share, &QToolButton::clicked, this, &DateBar::shareClicked);
    bar->addWidget(share);
}

void DateBar::setProject(bool waiting, bool inProject) {
    if (waiting) {
        // While waiting there is no button to click, so the cell cannot emit a second
        // projectClicked; inProject is ignored.
        fillCell(m_projectCell, new Spinner(nullptr, 24), Qt::AlignCenter);
        return;
    }
    auto *button = AppBar::iconButton(inProject ? QStringLiteral("bookmark") : QStringLiteral("bookmark_add"),
                                      QStringLiteral("projectButton"), S::of(this).projects(), 24, nullptr);
    button->setProperty("inProject", inProject);
    connect(button, &QToolButton::clicked, this, &DateBar::projectClicked);
    fillCell(m_projectCell, button, Qt::AlignCenter);
}
