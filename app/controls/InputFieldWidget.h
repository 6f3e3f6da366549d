#pragma once
// A titled card with a one-line outlined field and a character counter; used on
// editing forms.

#include <QFrame>
#include <functional>

class QLabel;
class QLineEdit;

class InputFieldWidget : public QFrame {
    Q_OBJECT
public:
    InputFieldWidget(std::function<void(const QString &)> onChanged, const QString &title,
                     const QString &initial, const QString &iconName, const QString &hint,
                     QWidget *parent = nullptr);
    QString text() const { return m_text; }
    QLineEdit *lineEdit() const { return m_edit; }
    QLabel *counter() const { return m_counter; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QLineEdit *m_edit;
    QLabel *m_counter;
    QFrame *m_outline;
    QString m_text;
    std::function<void(const QString &)> m_onChanged;
};

// Shared look of the editing cards: the translucent card and the outline that
// turns green while its field has the focus.
namespace EditCard {
void paintCard(QWidget *card);
void setOutlineFocused(QWidget *outline, bool focused);
} // namespace EditCard
