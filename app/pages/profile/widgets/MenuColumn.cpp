#include "MenuColumn.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

MenuColumn::MenuColumn(int maxWidth, QWidget *parent)
    : QScrollArea(parent)
    , m_column(new QVBoxLayout) {
    // The controls inside take the keyboard, and scroll into view as they do.
    setFocusPolicy(Qt::NoFocus);
    auto *box = new QWidget;
    box->setMaximumWidth(maxWidth);
    box->setLayout(m_column);
    m_column->setContentsMargins(0, 16, 0, 16);
    m_column->setSpacing(12);

    auto *page = new QWidget;
    auto *row = new QHBoxLayout(page);
    row->setContentsMargins(16, 0, 16, 0);
    // The column takes the width up to its maximum; beyond it the stretches share the rest.
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addStretch(1);
    row->addWidget(box, 1000);
    row->addStretch(1);
    m_column->addStretch(); // stays last: entries are inserted before it

    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidget(page);
}

void MenuColumn::add(QWidget *widget, Qt::Alignment alignment) {
    m_column->insertWidget(m_column->count() - 1, widget, 0, alignment);
}

void MenuColumn::addSpacing(int size) {
    m_column->insertSpacing(m_column->count() - 1, size);
}
