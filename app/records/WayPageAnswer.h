#pragma once
// The whole answer of the way page: the way itself and what the viewer may do with it
// (project, cart, edit, further actions).

#include "DriveModel.h"
#include "RecordError.h"
#include "SimpleProfileModel.h"
#include "common/Result.h"

#include <optional>

class QJsonObject;

class WayPageAnswer {
public:
    static Result<WayPageAnswer, RecordError> fromJson(const QJsonObject &json);

    DriveModel data() const { return m_data; }
    // In the viewer's current project; none counts as false.
    std::optional<bool> inProject() const { return m_inProject; }
    // Signed in; none leaves the page's own idea unchanged.
    std::optional<bool> auth() const { return m_auth; }
    // The viewer's profile; none when nobody is signed in.
    std::optional<SimpleProfileModel> user() const { return m_user; }
    bool staff() const { return m_staff; }
    bool checkCartItem() const { return m_checkCartItem; }
    qint64 countCartItems() const { return m_countCartItems; }

    friend bool operator==(const WayPageAnswer &, const WayPageAnswer &) = default;

private:
    DriveModel m_data;
    std::optional<bool> m_inProject;
    std::optional<bool> m_auth;
    std::optional<SimpleProfileModel> m_user;
    bool m_staff = false;
    bool m_checkCartItem = false;
    qint64 m_countCartItems = 0;
};
