#pragma once
// Placeholder for a screen whose work has not landed yet, plainly labelled so
// nobody mistakes it for the real screen.

#include "main/Screen.h"

#include <QCoro/QCoroTask>
#include <QVariant>

class NotBuiltPage : public Screen {
    Q_OBJECT
public:
    NotBuiltPage(const QString &screenName, const QString &detail, QWidget *parent = nullptr);
    QString screenName() const { return m_name; }

private:
    QString m_name;
};

// Pushes the placeholder of a screen still to come under the given route name and
// awaits its closing, as the real screen will be awaited.
QCoro::Task<QVariant> pushNotBuilt(const QString &screenName, const QString &detail,
                                   const QString &routeName);
