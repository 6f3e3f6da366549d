#pragma once
// The card the form's selectors share: a rounded translucent card with the
// title on the first line and, on the second, the current choice beside a
// button in a column 100 wide at the right. The choice wraps, so a long path
// never widens the window. Subclasses say what the choice shows.

#include <QFrame>

class QLabel;
class SimpleButton;
class WrappedLabel;

class SelectCard : public QFrame {
    Q_OBJECT
public:
    static constexpr int kButtonColumn = 100;
    static constexpr int kButtonHeight = 30;

    // A title without its leading "*" marks: the required field is for the eye, a screen
    // reader need not say "star".
    static QString spokenTitle(const QString &title);

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    // What the second line shows now.
    QString shownText() const;
    SimpleButton *button() const { return m_button; }
    QLabel *titleLabel() const { return m_titleLabel; }
    QLabel *choiceLabel() const;

signals:
    // The button was pressed (mouse, Space or Enter).
    void activated();

protected:
    SelectCard(const QString &title, QWidget *parent);
    void setShownText(const QString &text);
    void setButtonText(const QString &text);
    // Reads the control's own texts again in the current language.
    virtual void retranslate() = 0;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void updateAccessibility();

    QString m_title;
    QLabel *m_titleLabel;
    WrappedLabel *m_choice;
    SimpleButton *m_button;
};
