#pragma once
// A vertical scroll area whose content is one column at most maxWidth wide, centred, so a
// wide window does not stretch rows and text; the column's layout is handed back to fill.

#include <QMargins>
#include <QString>

class QScrollArea;
class QVBoxLayout;

struct CentredColumn {
    QScrollArea *scroll;
    QVBoxLayout *column;
};

CentredColumn centredColumn(const QString &objectName, int maxWidth, const QMargins &margins, int spacing);
