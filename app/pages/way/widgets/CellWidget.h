#pragma once
// A slot in a row whose one widget is replaced as a request moves on (a button, then
// a spinner, then the button again).

#include <Qt>

class QString;
class QWidget;

QWidget *cellWidget(QWidget *parent, const QString &objectName);
// Replaces whatever the cell shows by content. The old widget leaves the page at once
// and is deleted later, as it may be the button whose click is running.
void fillCell(QWidget *cell, QWidget *content, Qt::Alignment alignment);
