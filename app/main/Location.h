#pragma once
// A navigation location: path plus query parameters, as in "/way/get?id=12".

#include <QString>
#include <QUrlQuery>

struct Location {
    QString path;
    QUrlQuery query;

    static Location parse(const QString &text);
    QString toString() const;
    // The query parameter, or no value when absent.
    std::optional<QString> param(const QString &key) const;
    bool operator==(const Location &other) const { return toString() == other.toString(); }
};
