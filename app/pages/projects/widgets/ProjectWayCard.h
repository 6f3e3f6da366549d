#pragma once
// One way of a project: its poster (100 by 100) with a large play button that
// opens the way, and its street as a text button.

#include <QFrame>
#include <QImage>
#include <QUrl>

class QToolButton;
class TextButton;

class ProjectWayCard : public QFrame {
    Q_OBJECT
public:
    static constexpr int kHeight = 100;

    ProjectWayCard(const QString &wayId, const QString &posterUrl, const QString &street,
                   QWidget *parent = nullptr);

    QString wayId() const { return m_wayId; }
    QToolButton *playButton() const { return m_play; }
    TextButton *streetButton() const { return m_street; }
    bool hasPoster() const { return !m_poster.isNull(); }

signals:
    void playClicked(const QString &wayId);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_wayId;
    QUrl m_posterUrl;
    QImage m_poster;
    QToolButton *m_play;
    TextButton *m_street;
};
