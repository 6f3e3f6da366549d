#pragma once
// The frame rates an author can give a way, and their texts as shown and sent
// ("23.97", "24.0").

#include <QList>
#include <QStringList>

class FramerateList {
public:
    static QList<double> values();
    static QStringList declarations();
};
