#pragma once
// A titled text of the way page ("Additionally:" and the text below it).

#include <QFrame>

class QLabel;

class TextInfoWidget : public QFrame {
    Q_OBJECT
public:
    TextInfoWidget(const QString &title, const QString &text, QWidget *parent = nullptr);

    QString title() const;
    QString text() const;

private:
    QLabel *m_title;
    QLabel *m_text;
};
