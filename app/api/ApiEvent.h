#pragma once
// What a screen asks a request machine to do; events compare by value.

#include "ApiRecord.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

// A request to a path under Urls::URL() (or a full URL) with its data.
struct ApiEvent {
    QString path;
    QJsonObject data;
    // Keys of data whose values are secrets (a code, a password, a one-time token): the
    // machine masks them in every console line, error-log report and message it makes
    // from the answer, should the server echo them.
    QStringList secretKeys;
    // Keys of data in the order the server expects them on the wire (body or query); keys
    // not named follow in sorted order. A QJsonObject alone always sorts its keys.
    QStringList keyOrder;
    // The request works signed out (password recovery): no stored token goes with it, so a
    // stale one cannot get it refused.
    bool signedOut = false;
    // Reads a successful answer as the record the endpoint names (set by reads<R>()); none
    // leaves the answer as plain JSON.
    ApiRecordReader reader = nullptr;

    // The texts under secretKeys.
    QStringList secretValues() const {
        QStringList values;
        for (const QString &key : secretKeys) {
            if (const QJsonValue v = data.value(key); v.isString() && !v.toString().isEmpty())
                values << v.toString();
        }
        return values;
    }

    bool operator==(const ApiEvent &) const = default;
};

// POST of data as the JSON body (ApiPostBloc).
struct ApiPostEvent : ApiEvent {
    explicit ApiPostEvent(QString path, QJsonObject data = {}, QStringList secretKeys = {})
        : ApiEvent{std::move(path), std::move(data), std::move(secretKeys), {}, false} {}
    // The answer is the record R: the success carries it (ApiState::answer<R>()), and an
    // answer that does not read as R fails with the bad-answer text.
    template <typename R> ApiPostEvent reads() const {
        ApiPostEvent e = *this;
        e.reader = &readApiRecord<R>;
        return e;
    }
    ApiPostEvent inOrder(QStringList keys) const {
        ApiPostEvent e = *this;
        e.keyOrder = std::move(keys);
        return e;
    }
    ApiPostEvent withoutToken() const {
        ApiPostEvent e = *this;
        e.signedOut = true;
        return e;
    }
    bool operator==(const ApiPostEvent &) const = default;
};

// GET with data as the query parameters (ApiGetBloc).
struct ApiGetEvent : ApiEvent {
    explicit ApiGetEvent(QString path, QJsonObject data = {}, QStringList secretKeys = {})
        : ApiEvent{std::move(path), std::move(data), std::move(secretKeys), {}, false} {}
    // As ApiPostEvent::reads.
    template <typename R> ApiGetEvent reads() const {
        ApiGetEvent e = *this;
        e.reader = &readApiRecord<R>;
        return e;
    }
    ApiGetEvent inOrder(QStringList keys) const {
        ApiGetEvent e = *this;
        e.keyOrder = std::move(keys);
        return e;
    }
    bool operator==(const ApiGetEvent &) const = default;
};

// Sign-in and registration; they carry no token.
struct ApiAuthEvent {
    bool operator==(const ApiAuthEvent &) const = default;
};

struct ApiLoginEvent : ApiAuthEvent {
    ApiLoginEvent(QString username, QString password)
        : username(std::move(username))
        , password(std::move(password)) {}
    QString username;
    QString password;

    bool operator==(const ApiLoginEvent &) const = default;
};

struct ApiRegisterEvent : ApiAuthEvent {
    ApiRegisterEvent(QString username, QString password, QString password1, QString email, QString name,
                     QString country)
        : username(std::move(username))
        , password(std::move(password))
        , password1(std::move(password1))
        , email(std::move(email))
        , name(std::move(name))
        , country(std::move(country)) {}
    QString username;
    QString password;
    QString password1; // the repeated password
    QString email;
    QString name;
    QString country;

    bool operator==(const ApiRegisterEvent &) const = default;
};
