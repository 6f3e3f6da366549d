#pragma once
// Base of every screen: it rebuilds its texts when the language changes.

#include <QWidget>

class Screen : public QWidget {
    Q_OBJECT
public:
    explicit Screen(QWidget *parent = nullptr)
        : QWidget(parent) {}
    // Re-reads every text from S; the root calls it after a language change.
    virtual void rebuild() {}
    // The screen covered by another pushed on top, or shown again.
    virtual void setCovered(bool) {}
};
