/*
 * Defines logging categories that other sources use through the header's declarations.
 */
#include "Log.h"

// QtInfoMsg is the lowest level on by default: info, warning and critical lines show, debug lines
// wait for a logging rule.
Q_LOGGING_CATEGORY(lcApi, "lorvans.api", QtInfoMsg)
Q_LOGGING_CATEGORY(lcMain, "lorvans.main", QtInfoMsg)
Q_LOGGING_CATEGORY(lcRecords, "lorvans.records", QtInfoMsg)
Q_LOGGING_CATEGORY(lcCache, "lorvans.cache", QtInfoMsg)
Q_LOGGING_CATEGORY(lcFeed, "lorvans.feed", QtInfoMsg)
Q_LOGGING_CATEGORY(lcWay, "lorvans.way", QtInfoMsg)
Q_LOGGING_CATEGORY(lcAccount, "lorvans.account", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPages, "lorvans.pages", QtInfoMsg)
Q_LOGGING_CATEGORY(lcMap, "lorvans.map", QtInfoMsg)
Q_LOGGING_CATEGORY(lcProjects, "lorvans.projects", QtInfoMsg)
Q_LOGGING_CATEGORY(lcMedia, "lorvans.media", QtInfoMsg)
Q_LOGGING_CATEGORY(lcUpload, "lorvans.upload", QtInfoMsg)
