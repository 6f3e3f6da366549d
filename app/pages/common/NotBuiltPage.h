#pragma once
// Placeholder for a screen whose work has not landed yet, plainly labelled so
// nobody mistakes it for the real screen.

#include "main/Screen.h"

class NotBuiltPage : public Screen {
    Q_OBJECT
public:
    NotBuiltPage(const QString &screenName, const QString &detail, QWidget *parent = nullptr);
    QString screenName() const { return m_name; }

private:
    QString m_name;
};
