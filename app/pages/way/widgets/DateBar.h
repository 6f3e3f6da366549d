#pragma once
// The row under the way's video: the project button (a spinner while its request
// runs), the recording date, the menu button for a signed-in viewer and the share button.

#include <QWidget>

class QToolButton;

class DateBar : public QWidget {
    Q_OBJECT
public:
    DateBar(const QString &date, bool withMenu, QWidget *parent = nullptr);

    // The project button as the project request stands.
    void setProject(bool waiting, bool inProject);

signals:
    void projectClicked();
    void menuClicked();
    void shareClicked();

private:
    QWidget *m_projectCell;
};
