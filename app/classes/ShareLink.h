#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class QWidget;

// Copies SHARE_URL + path, says so for 3 seconds, then opens the share sheet.
QCoro::Task<> ShareLink(QString path);

// The way page's player height: 16:9 of the window width up to 1000, then 562.5.
double playerHeight(const QWidget *context);
double playerHeightForWidth(double windowWidth);
