#pragma once
// A tall banner (170 high) in the button gradient with a title at its bottom left;
// heads a menu of entries.

#include <QWidget>

class NameBigWidget : public QWidget {
    Q_OBJECT
public:
    explicit NameBigWidget(const QString &title, QWidget *parent = nullptr);
    QString title() const { return m_title; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
};
