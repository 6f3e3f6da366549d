/*
 * Defines the category once; debug messages stay off unless logging rules enable them.
 */
#include "host_log.h"

Q_LOGGING_CATEGORY(lcHost, "lorvans.host", QtInfoMsg)
