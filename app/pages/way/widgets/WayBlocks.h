#pragma once
// The way page's blocks under the date bar, 20 from the sides: author, address, the raw
// files' place, tags, the task and extra texts, and the private comment where the
// viewer may see it.

#include <QWidget>

class DriveModel;

class WayBlocks : public QWidget {
    Q_OBJECT
public:
    explicit WayBlocks(const DriveModel &way, QWidget *parent = nullptr);

signals:
    void authorClicked();
    // The surroundings map opens (false) and closes again (true).
    void mapShown(bool closed);
};
