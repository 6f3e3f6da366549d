#pragma once
// The video resolutions an author can give a way; the same texts in every language.

#include <QStringList>

class ResolutionList {
public:
    static QStringList declarations();
};
