#pragma once
// The kinds of place an author can give a way, in the current language, built afresh
// on every call.

#include <QStringList>

class ContentPlaceList {
public:
    static QStringList declarations();
};
