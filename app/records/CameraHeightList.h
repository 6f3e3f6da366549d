#pragma once
// The camera heights, in centimetres, an author can give a way, and their texts ("110").

#include <QList>
#include <QStringList>

class CameraHeightList {
public:
    static QList<int> values();
    static QStringList declarations();
};
