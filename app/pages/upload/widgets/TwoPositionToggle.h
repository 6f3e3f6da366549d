#pragma once
// A two-position switch ("No" | "Save") drawn as one pill of two segments, the
// chosen one green. One focus stop: Space or Enter flips it, Left/Right (Home/End)
// pick a side, a click picks the segment under the pointer. Accessibility sees a
// checkable button named by its owner, described by the chosen position's text.

#include <QAbstractButton>

class TwoPositionToggle : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(int position READ position WRITE setPosition NOTIFY positionChanged)
public:
    TwoPositionToggle(const QString &first, const QString &second, int position = 0,
                      QWidget *parent = nullptr);

    int position() const { return isChecked() ? 1 : 0; }
    // 1 is the second position; any other value the first. Emits positionChanged when it moves.
    void setPosition(int position);
    void setTexts(const QString &first, const QString &second);
    QString positionText(int position) const { return position == 1 ? m_second : m_first; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void positionChanged(int position);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void nextCheckState() override;

private:
    void describe();

    QString m_first;
    QString m_second;
    // The segment a mouse press landed on, until the click it starts; -1 for the keyboard.
    int m_pressedSegment = -1;
};
