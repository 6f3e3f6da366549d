#pragma once
// The times of day an author can give a way, in the current language: the server keeps
// the text it receives, so the list is built afresh on every call.

#include <QStringList>

class TimeOfDayList {
public:
    static QStringList declarations();
};
