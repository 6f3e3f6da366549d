#pragma once
// A flat button that shows a server text as it is: painted as plain text (no
// markup, no '&' shortcut), on one line, cut with an ellipsis when it does not
// fit; the whole text is the tool tip.

#include <QAbstractButton>

class TextButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit TextButton(const QString &text, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The text as painted at the current width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
