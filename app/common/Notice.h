#pragma once
// A message for the user that a state object raises and a screen (or the root) shows.
// Plain data: the layers below the widgets speak in notices, never in snack bars.

#include <QString>

// What a message tells, which sets its colour: a failure, a success, a notice.
enum class SnackKind { Error, Success, Info };

struct Notice {
    QString text;
    int seconds = 4;
    SnackKind kind = SnackKind::Error;

    bool operator==(const Notice &) const = default;
};
