#pragma once
// The frame of the account forms: a column 330 wide centred in the window, which
// scrolls when the window is shorter than the form, and the credit line at the
// bottom of the window.

#include <QWidget>

class QLabel;
class QVBoxLayout;

class AccountForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumnWidth = 330;

    explicit AccountForm(QWidget *parent = nullptr);
    // Add the form's rows here, top to bottom.
    QVBoxLayout *column() const { return m_column; }
    QLabel *creditLine() const { return m_credit; }
    // Where the column stands when the window is taller than the form (centred by default).
    void setAlignment(Qt::Alignment vertical);
    // Reads the credit text afresh (after a language change).
    void rebuild();

private:
    QVBoxLayout *m_column;
    QWidget *m_columnBox;
    class QHBoxLayout *m_pageLayout;
    QLabel *m_credit;
};
