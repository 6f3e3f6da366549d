#pragma once
// A full-width menu entry: 50 high in the button gradient, corner radius 10, the
// text centred. Space, Enter and a click run it.

#include <QAbstractButton>
#include <functional>

class ProfileMenuButton : public QAbstractButton {
    Q_OBJECT
public:
    ProfileMenuButton(const QString &text, std::function<void()> action, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {300, 50}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
