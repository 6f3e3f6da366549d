#pragma once
// The author line of a way: the name as a gradient link; a click runs the action
// (the page opens the author's channel).

#include <QAbstractButton>
#include <functional>

class UserWidget : public QAbstractButton {
    Q_OBJECT
public:
    UserWidget(const QString &name, std::function<void()> action, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<void()> m_action;
};
