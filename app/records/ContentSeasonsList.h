#pragma once
// The seasons an author can give a way. Built once, on first use, in the language
// of that moment, and kept in it until the program ends.

#include <QStringList>

class ContentSeasonsList {
public:
    static QStringList declarations();
};
