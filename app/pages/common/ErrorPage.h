#pragma once
// The page shown for a location that matches no route.

#include "main/Screen.h"

class QLabel;

class ErrorPage : public Screen {
    Q_OBJECT
public:
    explicit ErrorPage(const QString &location, QWidget *parent = nullptr);
    QString location() const { return m_location; }

private:
    QString m_location;
};
