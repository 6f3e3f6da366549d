#pragma once
// A tall banner (170 high) in the button gradient with a title at its bottom left
// and, when set, a line under it; heads a menu of entries.

#include <QWidget>

class NameBigWidget : public QWidget {
    Q_OBJECT
public:
    explicit NameBigWidget(const QString &title, QWidget *parent = nullptr);
    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QString subtitle() const { return m_subtitle; }
    void setSubtitle(const QString &subtitle);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
    QString m_subtitle;
};
