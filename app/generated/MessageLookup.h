#pragma once
// The process-wide message lookup behind S: the compiled-in tables, the set of
// tables registered by loads, and the default locale every lookup uses.

#include "generated/MessageCounts.h"

#include <QString>
#include <QStringList>
#include <initializer_list>
#include <utility>

namespace MessageLookup {

struct SelectCase {
    const char16_t *choice;
    const char16_t *text;
};

struct Table {
    const char16_t *name;         // "en", "ru"
    const char16_t *const *texts; // by key index; null when the table lacks the key
    const SelectCase *selects[kSelectMessageCount];
};

struct Catalog {
    const char16_t *const *keys;
    int keyCount;
    const Table *tables;
    int tableCount;
};

const Catalog &catalog();

QString text(int keyIndex);
QString format(int keyIndex, std::initializer_list<std::pair<const char16_t *, QString>> args);
QString select(int selectIndex, const QString &choice);
// The choices of a select message in the table select() reads, in table order.
QStringList choices(int selectIndex);

// Index of the English table, whose texts are the defaults.
const Table &defaults();

} // namespace MessageLookup
