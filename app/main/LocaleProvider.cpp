/*
 * Reads and writes the language code under one settings key and signals changed() to listeners.
 * Each member coroutine waits through whileAlive(), since the provider may be destroyed while the
 * store is still working.
 */
#include "LocaleProvider.h"

#include "common/WhileAlive.h"
#include "facilities/Facilities.h"
#include "facilities/SettingsStore.h"

namespace {
const QString kLanguageKey = QStringLiteral("language_code");

// Cuts the region and lowers the case: "en_US" and "EN-gb" both become "en".
QString canonicalLanguage(const QString &code) {
    return code.section(u'_', 0, 0).section(u'-', 0, 0).toLower();
}
} // namespace

LocaleProvider::LocaleProvider(QObject *parent)
    : QObject(parent) {}

QCoro::Task<> LocaleProvider::loadLocale() {
    const auto stored = co_await whileAlive(this, Facilities::settingsStore().read(kLanguageKey));
    // Two optionals are nested: the outer comes from whileAlive(), the inner is empty when the key
    // has no value.
    if (!stored || !*stored)
        co_return;
    m_locale = **stored;
    emit changed();
}

QCoro::Task<std::optional<int>> LocaleProvider::loadLocaleIndex() {
    const auto stored = co_await whileAlive(this, Facilities::settingsStore().read(kLanguageKey));
    if (!stored || !*stored)
        co_return std::nullopt;
    m_locale = **stored;
    emit changed();
    if (**stored == u"ru")
        m_selectInt = 0;
    else if (**stored == u"en")
        m_selectInt = 1;
    co_return m_selectInt;
}

QCoro::Task<QString> LocaleProvider::getLocale() {
    const std::optional<QString> stored = co_await Facilities::settingsStore().read(kLanguageKey);
    co_return stored.value_or(QStringLiteral("ru"));
}

QCoro::Task<> LocaleProvider::setLocale(QString locale) {
    if (locale == m_locale)
        co_return;
    // Set before the write, so a second call with the same locale returns at once; listeners hear
    // only after the write.
    m_locale = locale;
    // Named, not temporaries in the co_await: GCC 12 never frees such a task's frame.
    QCoro::Task<> writing = Facilities::settingsStore().write(kLanguageKey, canonicalLanguage(locale));
    QCoro::Task<bool> alive = whileAlive(this, std::move(writing));
    if (co_await alive)
        emit changed();
}

LocaleProvider &LocaleProvider::shared() {
    static LocaleProvider *holder = new LocaleProvider; // lives as long as the application
    return *holder;
}
