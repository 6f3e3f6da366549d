#pragma once
// The "+" dialog of a MultiSelectWidget: one field for a text of the author's
// own, Save and a close button. Save or Enter reports the typed text, trimmed,
// and closes; the close button or Escape only closes.

#include <QDialog>

class QToolButton;
class SimpleButton;
class SimpleInputFieldContainer;

class AddTagDialog : public QDialog {
    Q_OBJECT
public:
    explicit AddTagDialog(QWidget *parent = nullptr);

    SimpleInputFieldContainer *field() const { return m_field; }
    SimpleButton *saveButton() const { return m_save; }
    QToolButton *closeButton() const { return m_close; }
    // What is typed now, trimmed.
    QString text() const;
    void save();

signals:
    void submitted(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    SimpleInputFieldContainer *m_field;
    SimpleButton *m_save;
    QToolButton *m_close;
};
