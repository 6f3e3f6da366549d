#pragma once
// A titled card with a text field of at most maxLines lines and a character
// counter; one line behaves as a one-line field, more accept line breaks.

#include <QFrame>
#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

class TextFieldWidget : public QFrame {
    Q_OBJECT
public:
    TextFieldWidget(std::function<void(const QString &)> onChanged, const QString &title,
                    const QString &initial, int maxLines, QWidget *parent = nullptr);
    QString text() const { return m_text; }
    QLabel *counter() const { return m_counter; }
    // Exactly one of these exists, by the number of lines.
    QLineEdit *lineEdit() const { return m_line; }
    QPlainTextEdit *textEdit() const { return m_multi; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void edited(const QString &text);
    QLineEdit *m_line = nullptr;
    QPlainTextEdit *m_multi = nullptr;
    QLabel *m_counter;
    QFrame *m_outline;
    QString m_text;
    std::function<void(const QString &)> m_onChanged;
};
