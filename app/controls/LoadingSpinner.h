#pragma once
// A turning arc in the theme's green, shown in place of content or a button
// while a request is under way.

#include <QWidget>

class QTimer;

class LoadingSpinner : public QWidget {
    Q_OBJECT
public:
    explicit LoadingSpinner(int size = 36, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTimer *m_timer;
    int m_size;
    int m_angle = 0;
};
