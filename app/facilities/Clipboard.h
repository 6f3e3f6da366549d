#pragma once
// The system clipboard, behind an interface so tests can watch it.

#include <QCoro/QCoroTask>
#include <QString>

class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual QCoro::Task<> setText(QString text) = 0;
    virtual QString text() const = 0;
};
