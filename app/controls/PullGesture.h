#pragma once
// The desktop form of pulling a list down past its top: wheel or touchpad turns
// upwards while a scroll area stands at its top grow a pull distance instead of
// scrolling; a downward turn ends the pull and scrolls as usual; the pull springs
// back shortly after the wheel stops. Screens decide what a pull means (reload
// past 100) and may draw it.

#include <QObject>

class QAbstractScrollArea;
class QTimer;

class PullGesture : public QObject {
    Q_OBJECT
public:
    // Watches area's viewport; owned by area.
    explicit PullGesture(QAbstractScrollArea *area);

    qreal distance() const { return m_distance; }

signals:
    void distanceChanged(qreal distance);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setDistance(qreal distance);

    QAbstractScrollArea *m_area;
    QTimer *m_release;
    qreal m_distance = 0;
};
