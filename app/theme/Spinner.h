#pragma once
// The progress spinner shown while something loads: a green arc that turns only
// while the spinner is visible, so hidden spinners cost nothing.

#include <QWidget>

class QTimer;

class Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(QWidget *parent = nullptr, int diameter = 36);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTimer *m_timer;
    int m_diameter;
    int m_angle = 0;
};
