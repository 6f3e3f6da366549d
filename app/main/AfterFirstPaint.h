#pragma once
// Work the first frame does not wait for: runs once the watched widget has painted for the
// first time, after the events queued with that frame (a low-priority event comes after them).

#include <QObject>
#include <functional>

class QWidget;

class AfterFirstPaint final : public QObject {
public:
    // Owned by watched; gone once it has run.
    AfterFirstPaint(QWidget *watched, std::function<void()> then);
    bool eventFilter(QObject *watched, QEvent *event) override;

protected:
    void customEvent(QEvent *) override;

private:
    std::function<void()> m_then;
    bool m_fired = false;
};
