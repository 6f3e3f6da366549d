#pragma once
// Holds the interface language and tells its listeners after every change.
// The settings store is the only source; this keeps no copy beyond the current locale.

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <optional>

class LocaleProvider : public QObject {
    Q_OBJECT
public:
    explicit LocaleProvider(QObject *parent = nullptr);

    QString locale() const { return m_locale; }
    std::optional<int> selectInt() const { return m_selectInt; }

    // Applies the stored language, notifying even when it is unchanged.
    QCoro::Task<> loadLocale();
    // As loadLocale; then 0 for "ru", 1 for "en", nothing otherwise.
    QCoro::Task<std::optional<int>> loadLocaleIndex();
    // The stored code, or "ru" when none is stored.
    static QCoro::Task<QString> getLocale();
    // Stores and notifies only when the locale really changes.
    QCoro::Task<> setLocale(QString locale);

    // The holder the application root shares with every screen (created on first use).
    static LocaleProvider &shared();

signals:
    void changed();

private:
    QString m_locale = QStringLiteral("ru");
    std::optional<int> m_selectInt;
};
