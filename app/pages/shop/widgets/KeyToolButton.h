#pragma once
// An icon button that Enter presses as well as Space, as the library's buttons are
// reached with Tab, and that shows a ring while it has the keyboard.

#include <QToolButton>

class KeyToolButton : public QToolButton {
    Q_OBJECT
public:
    KeyToolButton(const QString &icon, const QString &objectName, int iconSize, QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
