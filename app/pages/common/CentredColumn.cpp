/*
 * Nests a width-limited column in a resizable widget inside a scroll area and returns the scroll
 * area together with the column's empty layout.
 */
#include "CentredColumn.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

CentredColumn centredColumn(const QString &objectName, int maxWidth, const QMargins &margins, int spacing) {
    // Made without a parent, so the caller has to place it; the widgets inside belong to it and go
    // with it.
    auto *scroll = new QScrollArea;
    // The controls inside take the keyboard, and scroll into view as they do.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setObjectName(objectName);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *inner = new QWidget;
    auto *centring = new QHBoxLayout(inner);
    centring->setContentsMargins(margins);
    auto *column = new QWidget;
    column->setMaximumWidth(maxWidth);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    // Leaving margins aside, a maxWidth of 600 in a 1000-wide area leaves 200 on each side, while
    // a 400-wide area is filled.
    centring->addWidget(column, 1);
    scroll->setWidget(inner);
    return {scroll, layout};
}
