#pragma once
// The two families of failure the error texts know: how a request failed on
// the way (transport), and the kinds the server names in its answers.
// Registered with the meta-object system so a value's name is its text key.

#include <QObject>

namespace ErrorKinds {
Q_NAMESPACE

// The HTTP client's classification of a request that got no answer.
enum class Transport {
    connectionTimeout,
    sendTimeout,
    receiveTimeout,
    badCertificate,
    badResponse,
    cancel,
    connectionError,
    unknown,
};
Q_ENUM_NS(Transport)

// Failures the server names (also as texts, e.g. member "data" of a refused registration).
enum class StandardExceptionType {
    login,
    login_error,
    username_exist,
    email_exist,
    data_not_correct,
    passwords_not_match,
    badResponse,
    unknown,
};
Q_ENUM_NS(StandardExceptionType)

} // namespace ErrorKinds

using TransportErrorKind = ErrorKinds::Transport;
using StandardExceptionType = ErrorKinds::StandardExceptionType;
