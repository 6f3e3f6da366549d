#include "LocaleProvider.h"

#include "facilities/Facilities.h"
#include "facilities/SettingsStore.h"

#include <QPointer>

namespace {
const QString kLanguageKey = QStringLiteral("language_code");

QString canonicalLanguage(const QString &code) {
    return code.section(u'_', 0, 0).section(u'-', 0, 0).toLower();
}
} // namespace

LocaleProvider::LocaleProvider(QObject *parent)
    : QObject(parent) {}

QCoro::Task<> LocaleProvider::loadLocale() {
    QPointer<LocaleProvider> self(this);
    const std::optional<QString> stored = co_await Facilities::settingsStore().read(kLanguageKey);
    if (!self || !stored)
        co_return;
    m_locale = *stored;
    emit changed();
}

QCoro::Task<std::optional<int>> LocaleProvider::loadLocaleIndex() {
    QPointer<LocaleProvider> self(this);
    const std::optional<QString> stored = co_await Facilities::settingsStore().read(kLanguageKey);
    if (!self || !stored)
        co_return std::nullopt;
    m_locale = *stored;
    emit changed();
    if (*stored == u"ru")
        m_selectInt = 0;
    else if (*stored == u"en")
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
    m_locale = locale;
    QPointer<LocaleProvider> self(this);
    co_await Facilities::settingsStore().write(kLanguageKey, canonicalLanguage(locale));
    if (self)
        emit changed();
}

LocaleProvider &LocaleProvider::shared() {
    static LocaleProvider *holder = new LocaleProvider; // lives as long as the application
    return *holder;
}
