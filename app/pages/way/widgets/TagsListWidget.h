#pragma once
// All tags of a way as chips, in list order, flowing into lines with gaps of 4.

#include "records/Tag.h"

#include <QList>
#include <QWidget>

class TagActionChip;

class TagsListWidget : public QWidget {
    Q_OBJECT
public:
    explicit TagsListWidget(const QList<Tag> &tags, QWidget *parent = nullptr);

    QList<TagActionChip *> chips() const { return m_chips; }

private:
    QList<TagActionChip *> m_chips;
};
