/*
 * Makes one chip per tag, lays the chips out in a FlowLayout and keeps pointers to them; the
 * widget owns them as children.
 */
#include "TagsListWidget.h"

#include "FlowLayout.h"
#include "TagActionChip.h"

TagsListWidget::TagsListWidget(const QList<Tag> &tags, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("tagsList"));
    auto *flow = new FlowLayout(4, this);
    for (const Tag &tag : tags) {
        auto *chip = new TagActionChip(tag.type(), tag.name(), this);
        flow->addWidget(chip);
        m_chips.append(chip);
    }
    // The height depends on the width: a narrower list needs more lines.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}
