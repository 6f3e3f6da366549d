#pragma once
// Opens the static page screen with a page id (the rules, the information menu and
// the order terms link to those pages).

#include <QCoro/QCoroTask>
#include <QString>

QCoro::Task<> openStaticPage(QString pageId);
