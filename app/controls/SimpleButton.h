#pragma once
// The filled gradient button of every form's main action (200 by 45, radius 20).
// Without an action it is drawn the same and does nothing. A destructive one (the
// confirmation of deleting the account) is filled with the theme's destructive colour.

#include <QAbstractButton>
#include <functional>

class SimpleButton : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(bool destructive READ isDestructive WRITE setDestructive)
public:
    SimpleButton(const QString &text, std::function<void()> action, int width, int height, int radius,
                 QWidget *parent = nullptr);
    void setAction(std::function<void()> action) { m_action = std::move(action); }
    bool hasAction() const { return bool(m_action); }
    QSize sizeHint() const override { return m_size; }
    bool isDestructive() const { return m_destructive; }
    void setDestructive(bool destructive);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::function<void()> m_action;
    QSize m_size;
    int m_radius;
    bool m_destructive = false;
};
