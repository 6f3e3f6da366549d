#pragma once
// The content types an author can give a way; the same texts in every language.

#include <QStringList>

class ContentTypeList {
public:
    static QStringList declarations();
};
