#pragma once
// The platform's way of sharing a text (on the desktop, a small share dialog).

#include <QCoro/QCoroTask>
#include <QString>

class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    virtual QCoro::Task<> share(QString text) = 0;
};
