#pragma once
// A request that got no HTTP answer at all: its kind picks the user's text,
// the description (from the network stack) goes to the console only.

#include "ErrorKinds.h"

#include <QString>

struct TransportError {
    TransportErrorKind kind = TransportErrorKind::unknown;
    QString description;

    bool operator==(const TransportError &) const = default;
};
