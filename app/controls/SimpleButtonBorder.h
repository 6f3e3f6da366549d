#pragma once
// The outlined button of secondary actions: 160 wide, thin green border, radius 20.

#include <QAbstractButton>
#include <functional>

class SimpleButtonBorder : public QAbstractButton {
    Q_OBJECT
public:
    SimpleButtonBorder(const QString &text, std::function<void()> action, int height,
                       QWidget *parent = nullptr);
    QSize sizeHint() const override { return {160, m_height}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::function<void()> m_action;
    int m_height;
};
