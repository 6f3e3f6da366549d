/*
 * Builds a margin-free slot with a box layout and swaps the single widget inside it.
 */
#include "CellWidget.h"

#include <QHBoxLayout>
#include <QWidget>

QWidget *cellWidget(QWidget *parent, const QString &objectName) {
    auto *cell = new QWidget(parent);
    cell->setObjectName(objectName);
    auto *layout = new QHBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    return cell;
}

void fillCell(QWidget *cell, QWidget *content, Qt::Alignment alignment) {
    QLayout *layout = cell->layout();
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
    // The cast holds for cells made by cellWidget, which gives them a QHBoxLayout; other widgets
    // must not be passed.
    static_cast<QBoxLayout *>(layout)->addWidget(content, 0, alignment);
}
