#pragma once
// The desktop form of pulling a list down past its top: wheel or touchpad turns
// upwards while a scroll area stands at its top grow a pull distance instead of
// scrolling; a downward turn ends the pull and scrolls as usual; the pull springs
// back once the wheel has rested. A pull past kReloadDistance tells pulled() once
// per gesture: a wheel turned notch after notch is one gesture until it rests (or a
// touchpad's fingers come down again), so it never reloads once per notch.
//
// A screen that replaces its scroll area (the way page rebuilds its content) keeps
// one gesture and hands it the new area, and names a widget whose wheel events keep
// the gesture alive while no area is there (a spinner in its place).

#include <QObject>
#include <QPointer>

class QAbstractScrollArea;
class QTimer;
class QWidget;

class PullGesture : public QObject {
    Q_OBJECT
public:
    static constexpr qreal kReloadDistance = 100;
    static constexpr int kRestMs = 400;

    // Watches area's viewport; owned by area.
    explicit PullGesture(QAbstractScrollArea *area);
    // Watches owner's wheel events (those its children leave) and no area until setArea.
    explicit PullGesture(QWidget *owner);

    void setArea(QAbstractScrollArea *area);
    qreal distance() const { return m_distance; }
    // This gesture has reloaded; it pulls no more until it ends.
    bool spent() const { return m_spent; }
    // How long the wheel must rest for a gesture to end (tests lengthen it).
    void setRestInterval(int ms);

signals:
    void distanceChanged(qreal distance);
    // Pulled past kReloadDistance: once per gesture.
    void pulled();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setDistance(qreal distance);
    void end();

    QPointer<QAbstractScrollArea> m_area;
    QObject *m_owner = nullptr;
    QTimer *m_rest;
    qreal m_distance = 0;
    bool m_spent = false;
};
