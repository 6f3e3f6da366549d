/*
 * Resolves message texts by index from compiled-in tables, with English as the fallback. S::load
 * canonicalizes a locale, registers the table that fits it and makes the locale the default.
 * Lookups work out the active table afresh from that default on each call, so a language switch
 * takes effect at once. All of this lives in one process-wide State; S objects are only the way
 * in.
 */
#include "MessageLookup.h"
#include "common/Log.h"
#include "generated/S.h"

#include <QLocale>
#include <QSet>
#include <QStringList>
#include <memory>

namespace {

// Before the first load the default is "ru" but no table is registered, so lookups give English
// texts.
struct State {
    QString defaultLocale = QStringLiteral("ru");
    QSet<QString> registered;
    std::unique_ptr<S> current;
};

State &state() {
    static State s;
    return s;
}

// The result points into the catalogue; null means no table has exactly this name.
const MessageLookup::Table *tableNamed(const QString &name) {
    const auto &cat = MessageLookup::catalog();
    for (int i = 0; i < cat.tableCount; ++i) {
        if (QStringView(cat.tables[i].name) == name)
            return &cat.tables[i];
    }
    return nullptr;
}

// The first of name, its canonical form and its language part that has a table.
QString verifiedTableName(const QString &name) {
    const QString canonical = S::canonicalizedLocale(name);
    const QString language = canonical.section(u'_', 0, 0);
    // With tables "en" and "ru", the name "en-GB" is tried as "en-GB", then "en_GB", then "en",
    // which matches.
    for (const QString &candidate : {name, canonical, language}) {
        if (tableNamed(candidate))
            return candidate;
    }
    return {};
}

// The table lookups use now: the default locale's, if it was registered.
const MessageLookup::Table *activeTable() {
    const State &s = state();
    const QString name = verifiedTableName(s.defaultLocale);
    // The registered set holds table names, not locales, so the verified name is compared: for
    // "en_GB" that can be "en".
    if (name.isEmpty() || !s.registered.contains(name))
        return nullptr;
    return tableNamed(name);
}

QString languageCode(const QLocale &locale) {
    const QString name = locale.name(); // "en_GB", "ru_RU", "C"
    return name.section(u'_', 0, 0);
}

} // namespace

namespace MessageLookup {

// Relies on the catalogue holding a table named "en".
const Table &defaults() {
    return *tableNamed(QStringLiteral("en"));
}

QString text(int keyIndex) {
    if (const Table *t = activeTable()) {
        // A key the active table lacks falls back to English for that key alone. The index is not
        // range-checked.
        if (const char16_t *v = t->texts[keyIndex])
            return QString::fromUtf16(v);
    }
    return QString::fromUtf16(defaults().texts[keyIndex]);
}

QString format(int keyIndex, std::initializer_list<std::pair<const char16_t *, QString>> args) {
    QString result = text(keyIndex);
    // Arguments go in unchanged; one pass so an argument holding "{x}" is not expanded again.
    QString out;
    out.reserve(result.size() + 16);
    for (qsizetype i = 0; i < result.size(); ++i) {
        if (result[i] == u'{') {
            const qsizetype end = result.indexOf(u'}', i);
            if (end > i) {
                const QStringView name = QStringView(result).mid(i + 1, end - i - 1);
                bool replaced = false;
                for (const auto &[argName, value] : args) {
                    if (name == QStringView(argName)) {
                        out += value;
                        replaced = true;
                        break;
                    }
                }
                // Jumps to the closing brace, which the loop then steps past. An unknown name is
                // copied as it stands: "{a} of {b}" with only a = 3 gives "3 of {b}".
                if (replaced) {
                    i = end;
                    continue;
                }
            }
        }
        out += result[i];
    }
    return out;
}

// The cases select() reads: the active table's, or the English ones when it has none.
static const SelectCase *casesOf(int selectIndex) {
    const Table *t = activeTable();
    const SelectCase *cases = t ? t->selects[selectIndex] : nullptr;
    // A list ends at an entry with a null choice, so one that starts with it is empty and counts
    // as missing.
    if (!cases || !cases->choice)
        cases = defaults().selects[selectIndex];
    return cases;
}

QStringList choices(int selectIndex) {
    QStringList out;
    for (const SelectCase *c = casesOf(selectIndex); c->choice; ++c)
        out << QString::fromUtf16(c->choice);
    return out;
}

// An exact match wins wherever it stands; "other" is used only after the whole list was searched,
// and without it the result is empty.
QString select(int selectIndex, const QString &choice) {
    const SelectCase *cases = casesOf(selectIndex);
    const SelectCase *other = nullptr;
    for (const SelectCase *c = cases; c->choice; ++c) {
        if (QStringView(c->choice) == choice)
            return QString::fromUtf16(c->text);
        if (QStringView(c->choice) == u"other")
            other = c;
    }
    return other ? QString::fromUtf16(other->text) : QString();
}

} // namespace MessageLookup

QString S::canonicalizedLocale(const QString &localeName) {
    // "en-gb", "en_GB" and "en_gb" all become "en_GB"; deprecated codes take their current form.
    QString name = localeName;
    name.replace(u'-', u'_');
    // "IW-il" gives "iw" and, on the next line, "IL"; the table of deprecated codes then makes it
    // "he_IL".
    QString language = name.section(u'_', 0, 0).toLower();
    QString country = name.section(u'_', 1, 1).toUpper();
    static const QHash<QString, QString> deprecated = {
        {QStringLiteral("iw"), QStringLiteral("he")}, {QStringLiteral("in"), QStringLiteral("id")},
        {QStringLiteral("ji"), QStringLiteral("yi")}, {QStringLiteral("jw"), QStringLiteral("jv")},
        {QStringLiteral("mo"), QStringLiteral("ro")}, {QStringLiteral("tl"), QStringLiteral("fil")},
    };
    language = deprecated.value(language, language);
    return country.isEmpty() ? language : language + u'_' + country;
}

bool S::initializeMessages(const QString &localeName) {
    const QString name = verifiedTableName(localeName);
    if (name.isEmpty())
        return false;
    state().registered.insert(name);
    return true;
}

S *S::load(const QLocale &locale) {
    const QString language = languageCode(locale);
    const QString country = locale.name().section(u'_', 1, 1);
    const QString name =
        (country.isEmpty() || locale.language() == QLocale::C) ? language : language + u'_' + country;
    return load(name);
}

S *S::load(const QString &localeName) {
    const QString name = canonicalizedLocale(localeName);
    // The result is ignored: a locale without a table still becomes the default, and its lookups
    // give English.
    initializeMessages(name);
    State &s = state();
    s.defaultLocale = name;
    // Deletes the accessor of the previous load, so pointers and references to that one end here.
    s.current.reset(new S);
    return s.current.get();
}

S *S::current() {
    return state().current.get();
}

S &S::of(const QWidget *) {
    // Texts live in the process-wide lookup, so an accessor made here reads the same texts.
    if (S *s = current())
        return *s;
    qCWarning(lcMain, "S::of: no localization was loaded yet");
    static S fallback;
    return fallback;
}

S *S::maybeOf(const QWidget *) {
    return current();
}

QString S::defaultLocale() {
    return state().defaultLocale;
}

// Registers nothing: lookups give English until the table for this locale has been registered by a
// load or initializeMessages().
void S::setDefaultLocale(const QString &localeName) {
    state().defaultLocale = localeName;
}

// A key's position in the catalogue is also its index into the texts of each table; an unknown key
// gives an empty string.
QString S::byKey(const QString &key) {
    const auto &cat = MessageLookup::catalog();
    for (int i = 0; i < cat.keyCount; ++i) {
        if (QStringView(cat.keys[i]) == key)
            return MessageLookup::text(i);
    }
    return {};
}

QStringList S::keys() {
    const auto &cat = MessageLookup::catalog();
    QStringList out;
    out.reserve(cat.keyCount);
    for (int i = 0; i < cat.keyCount; ++i)
        out << QString::fromUtf16(cat.keys[i]);
    return out;
}
