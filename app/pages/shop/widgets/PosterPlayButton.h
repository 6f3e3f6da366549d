#pragma once
// A way's picture cut to a circle with a large play button painted over it; the whole
// circle is the button. The picture comes from the shared image cache.

#include <QAbstractButton>
#include <QImage>
#include <QUrl>

class PosterPlayButton : public QAbstractButton {
    Q_OBJECT
public:
    PosterPlayButton(const QString &posterUrl, int size, QWidget *parent = nullptr);

    bool hasPoster() const { return !m_poster.isNull(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    QUrl m_posterUrl;
    QImage m_poster;
};
