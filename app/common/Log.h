#pragma once
// The application's logging categories, one per area. Console lines the product
// prints are info-level lines of these (shown by default); details for developers are
// debug-level (off unless QT_LOGGING_RULES="lorvans.*.debug=true"). Secrets never reach
// a log line.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcApi)      // lorvans.api: requests, answers, the error log
Q_DECLARE_LOGGING_CATEGORY(lcMain)     // lorvans.main: start-up, routes, facilities
Q_DECLARE_LOGGING_CATEGORY(lcRecords)  // lorvans.records: answers that do not read as records
Q_DECLARE_LOGGING_CATEGORY(lcCache)    // lorvans.cache: the poster cache
Q_DECLARE_LOGGING_CATEGORY(lcFeed)     // lorvans.feed: the home feed
Q_DECLARE_LOGGING_CATEGORY(lcWay)      // lorvans.way: the way page
Q_DECLARE_LOGGING_CATEGORY(lcAccount)  // lorvans.account: sign-in, profile, channel pages
Q_DECLARE_LOGGING_CATEGORY(lcPages)    // lorvans.pages: static pages and the links they hold
Q_DECLARE_LOGGING_CATEGORY(lcMap)      // lorvans.map: tiles, markers, place search
Q_DECLARE_LOGGING_CATEGORY(lcProjects) // lorvans.projects: projects, hiding and complaints
Q_DECLARE_LOGGING_CATEGORY(lcShop)     // lorvans.shop: cart, order, payment, purchases
Q_DECLARE_LOGGING_CATEGORY(lcMedia)    // lorvans.media: the media tools (ffmpeg, ffprobe)
Q_DECLARE_LOGGING_CATEGORY(lcUpload)   // lorvans.upload: file transfers and the upload queues
