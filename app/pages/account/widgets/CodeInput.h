#pragma once
// Six one-digit cells for a code sent by e-mail. Typing a digit fills the cell and
// moves on; Backspace in an empty cell goes back and clears the one before; a pasted
// six-digit code fills every cell; Enter hands in a complete code. Tab leaves the
// cells as one control. The digits are never offered to input methods for learning.

#include <QList>
#include <QWidget>

class QLineEdit;

class CodeInput : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLength = 6;
    static constexpr int kCellWidth = 40;
    static constexpr int kCellHeight = 56;
    static constexpr int kGap = 8;

    explicit CodeInput(QWidget *parent = nullptr);

    // The digits of the filled cells, in order.
    QString code() const;
    bool isComplete() const;
    // Fills the cells from the first with the digits of text (the rest cleared); tells
    // the change like typing does.
    void setCode(const QString &text);
    void clear();

    void setError(bool error);
    bool hasError() const { return m_error; }

    QLineEdit *cell(int index) const { return m_cells.value(index); }
    // Gives the focus to the first empty cell (the last when all are filled).
    void focusCell();

signals:
    // After every change of the digits.
    void changed(const QString &code);
    // Enter on a complete code.
    void submitted(const QString &code);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    // Each cell's spoken name, in the current language.
    void nameCells();

private:
    bool handleKey(int index, class QKeyEvent *event);
    void typeDigit(int index, QChar digit);
    void paste(int index, const QString &text);
    void moveTo(int index);
    void leave(bool forward);
    int firstEmpty() const;
    void applyStyle();
    void tellChanged();

    QList<QLineEdit *> m_cells;
    bool m_error = false;
};
