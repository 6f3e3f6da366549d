#pragma once
// The host's logging category (lorvans.host): start-up failures, the settings store,
// the plug-ins. Info and above print by default.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcHost)
