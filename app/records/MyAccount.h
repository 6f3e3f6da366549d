#pragma once
// The signed-in user's name for the profile menu and id, from the answer's `data` object.

#include "RecordError.h"
#include "common/Result.h"

#include <QString>

class QJsonObject;

class MyAccount {
public:
    static Result<MyAccount, RecordError> fromJson(const QJsonObject &json);

    // "-" (in the current language's table) when the user has no name.
    QString name() const { return m_name; }
    // The account's own id (what other users open its channel with); empty when the
    // answer carries none.
    QString id() const { return m_id; }

    friend bool operator==(const MyAccount &, const MyAccount &) = default;

private:
    QString m_id;
    QString m_name;
};
