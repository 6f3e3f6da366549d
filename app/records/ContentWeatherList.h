#pragma once
// The weathers an author can give a way, in the current language, built afresh on
// every call.

#include <QStringList>

class ContentWeatherList {
public:
    static QStringList declarations();
};
