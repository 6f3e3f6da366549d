#pragma once
// A full-width menu entry: 50 high in the button gradient, corner radius 10, the
// text centred. Space, Enter and a click run it. A destructive one (deleting the
// account) is filled with the theme's destructive colour instead of the gradient.

#include <QAbstractButton>
#include <functional>

class ProfileMenuButton : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(bool destructive READ isDestructive WRITE setDestructive)
public:
    ProfileMenuButton(const QString &text, std::function<void()> action, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {300, 50}; }

    bool isDestructive() const { return m_destructive; }
    void setDestructive(bool destructive);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_destructive = false;
};
