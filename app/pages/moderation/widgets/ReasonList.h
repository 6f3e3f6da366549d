#pragma once
// The nine complaint reasons as a single-choice column of boxes 55 high, gaps of
// 10: the chosen one filled with the button gradient, the others in the tertiary
// colour. Reachable by Tab; Space or Enter chooses.

#include <QAbstractButton>
#include <QList>
#include <QWidget>

class ReasonBox : public QAbstractButton {
    Q_OBJECT
public:
    explicit ReasonBox(const QString &text, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

class ReasonList : public QWidget {
    Q_OBJECT
public:
    explicit ReasonList(int selected, QWidget *parent = nullptr);
    // The reasons' texts in the current language, in the order whose position is sent.
    static QStringList texts();
    QList<ReasonBox *> boxes() const { return m_boxes; }
    void setSelected(int reason);

signals:
    void chosen(int reason);

private:
    QList<ReasonBox *> m_boxes;
};
