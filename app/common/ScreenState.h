#pragma once
// The base of a screen's state object (its requests, data and flags). A state never
// touches widgets: it raises notices that whoever shows it turns into snack bars
// (`showNotices`, theme/SnackBar.h), and widgets read its accessors.

#include "Notice.h"

#include <QObject>

class ScreenState : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void notice(const Notice &notice);

protected:
    void tell(const QString &text, int seconds, SnackKind kind = SnackKind::Error) {
        emit notice(Notice{text, seconds, kind});
    }
};
