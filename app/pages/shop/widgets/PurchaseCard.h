#pragma once
// One purchase of the library: the way's picture cut to a circle with a large play button
// on it (opens the way), its street and, aligned right below it, one chip per raw file.
// Its height follows from its width and its number of files alone (heightFor), so a list
// knows every card's height without making it.

#include "records/PurchasedLorvan.h"

#include <QFrame>
#include <QList>

class ChipFlow;
class PosterPlayButton;
class QAbstractButton;
class QLabel;
class RawChip;

class PurchaseCard : public QFrame {
    Q_OBJECT
public:
    static constexpr int kPosterSize = 120;

    explicit PurchaseCard(const PurchasedLorvan &way, QWidget *parent = nullptr);
    void rebuild();

    // The height of a card this wide with this many raw files.
    static int heightFor(int width, int rawCount);

    QString wayId() const { return m_way.uuid(); }
    QAbstractButton *playButton() const;
    QLabel *streetLabel() const { return m_street; }
    const QList<RawChip *> &chips() const { return m_chips; }
    RawChip *chip(const QString &rawId) const;

signals:
    void playClicked(const QString &wayId);
    void downloadClicked(const QString &wayId, const QString &rawId);
    // With the file's description, "----" when the server sent none.
    void infoClicked(const QString &info);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    PurchasedLorvan m_way;
    PosterPlayButton *m_play;
    QLabel *m_street;
    ChipFlow *m_flow;
    QList<RawChip *> m_chips;
};
