#pragma once
// The text holder an input control edits; owners pass one in to read or set the
// text from outside, otherwise the control owns its own.

#include <QObject>
#include <QString>

class TextEditingController : public QObject {
    Q_OBJECT
public:
    explicit TextEditingController(const QString &text = {}, QObject *parent = nullptr)
        : QObject(parent)
        , m_text(text) {}
    QString text() const { return m_text; }
    void setText(const QString &text) {
        if (text == m_text)
            return;
        m_text = text;
        emit textChanged(m_text);
    }

signals:
    void textChanged(const QString &text);

private:
    QString m_text;
};
