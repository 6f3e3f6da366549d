/*
 * Ties location texts to the screens they open, and sends each one but "/rules" to the rules page
 * until the rules are accepted. The table pairs a path with a builder that makes a new screen from
 * the parsed location. The functions in Locations spell the same paths and parameter names again,
 * so a change in one place must be made in the other. The redirect reads the stored answer afresh
 * on each call, so acceptance counts from the next navigation.
 */
#include "Routes.h"

#include "common/Log.h"
#include "facilities/Facilities.h"
#include "facilities/SettingsStore.h"
#include "pages/account/Login.h"
#include "pages/account/Register.h"
#include "pages/account/VerifyPage.h"
#include "pages/index/Index.h"
#include "pages/place/AddMap.h"
#include "pages/profile/InfoPage.h"
#include "pages/profile/SelectProfile.h"
#include "pages/projects/ListLorvansInBookmark.h"
#include "pages/start/RulesWidget.h"
#include "pages/way/WayPage.h"

#include <QUrl>

QCoro::Task<std::optional<QString>> rulesRedirect(const Location &location) {
    // The gate itself must pass unasked: otherwise it would be redirected to itself until the
    // router's limit is reached.
    if (location.toString() == u"/rules")
        co_return std::nullopt;
    const std::optional<QString> accepted =
        co_await Facilities::settingsStore().read(QStringLiteral("read_rules"));
    // An empty optional compares unequal to the text, so a missing answer leads to the gate just
    // like a value other than "true".
    if (accepted != QStringLiteral("true"))
        co_return QStringLiteral("/rules");
    co_return std::nullopt;
}

QList<Route> appRoutes() {
    return {
        // The gate and the main screen lead nowhere back (root); every other screen does.
        {QStringLiteral("/rules"), QStringLiteral("/rules"), [](const Location &) { return new RulesWidget; },
         true},
        {QStringLiteral("/user/verify"), QStringLiteral("/user/verify"),
         [=](const Location &l) {
             // Without a type, as in the location verify() gives, the page is built with "Email".
             return new VerifyPage(l.param(QStringLiteral("type")).value_or(QStringLiteral("Email")));
         }},
        {QStringLiteral("/"), QStringLiteral("/"), [](const Location &) { return new Index; }, true},
        {QStringLiteral("/index"), QStringLiteral("/index"), [](const Location &) { return new Index; },
         true},
        {QStringLiteral("/user/login"), {}, [](const Location &) { return new Login; }},
        {QStringLiteral("/register"), {}, [](const Location &) { return new Register; }},
        {QStringLiteral("/user/profile"),
         {},
         [=](const Location &l) {
             // A profile location without an id still opens a screen, with "-1" in place of the
             // id.
             const QString id = l.param(QStringLiteral("id")).value_or(QStringLiteral("-1"));
             qCInfo(lcMain, "%s", qUtf8Printable(id));
             return new SelectProfile(id);
         }},
        {QStringLiteral("/way/get"), QStringLiteral("GET_WAY"),
         [=](const Location &l) -> QWidget * {
             // The return type is spelled out above because nullptr and a WayPage pointer would
             // not deduce to one type.
             const std::optional<QString> id = l.param(QStringLiteral("id"));
             if (!id)
                 return nullptr; // required: without it the location is not a page
             return new WayPage(*id);
         }},
        {QStringLiteral("/info"), {}, [](const Location &) { return new InfoPage; }},
        // The place picker on its own; the forms that use it push it as a screen.
        {QStringLiteral("/map/pick"), {}, [](const Location &) { return new AddMap; }},
        {QStringLiteral("/project/get"),
         {},
         [=](const Location &l) -> QWidget * {
             const std::optional<QString> id = l.param(QStringLiteral("project_id"));
             if (!id)
                 return nullptr;
             return new ListLorvansInBookmark(*id);
         }},
    };
}

namespace Locations {

// Encoding keeps a reserved character inside the value: "a&b" becomes "a%26b" and does not start a
// second parameter.
QString wayPage(const QString &wayId) {
    return QStringLiteral("/way/get?id=") + QString::fromUtf8(QUrl::toPercentEncoding(wayId));
}

// For "7" this gives "/project/get?project_id=7&page=1"; the route's builder reads only
// project_id, so both forms open the same screen.
QString project(const QString &projectId) {
    return projectShare(projectId) + QStringLiteral("&page=1");
}

QString projectShare(const QString &projectId) {
    return QStringLiteral("/project/get?project_id=") + QString::fromUtf8(QUrl::toPercentEncoding(projectId));
}

QString profile(const QString &userId) {
    return QStringLiteral("/user/profile?id=") + QString::fromUtf8(QUrl::toPercentEncoding(userId));
}

QString placePicker() {
    return QStringLiteral("/map/pick");
}

QString information() {
    return QStringLiteral("/info");
}

QString verify() {
    return QStringLiteral("/user/verify");
}

QString home() {
    return QStringLiteral("/");
}

QString index() {
    return QStringLiteral("/index");
}

QString login() {
    return QStringLiteral("/user/login");
}

QString registration() {
    return QStringLiteral("/register");
}

} // namespace Locations
