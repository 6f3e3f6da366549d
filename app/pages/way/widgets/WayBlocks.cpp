/*
 * Stacks the blocks of a way page in a fixed order, built once from the record. Clicks in the
 * author and address blocks leave as this widget's signals, so the listener decides what follows.
 */
#include "WayBlocks.h"

#include "AddressWidget.h"
#include "RawWidget.h"
#include "TagsListWidget.h"
#include "TextInfoWidget.h"
#include "UserWidget.h"
#include "generated/S.h"
#include "records/DriveModel.h"

#include <QVBoxLayout>

WayBlocks::WayBlocks(const DriveModel &way, QWidget *parent)
    : QWidget(parent) {
    const S &s = S::of(this);
    auto *blocks = new QVBoxLayout(this);
    blocks->setContentsMargins(20, 0, 20, 0);
    blocks->setSpacing(12);
    blocks->addWidget(new UserWidget(way.user().name(), [this] { emit authorClicked(); }));
    // A way without a place passes "-" on as its text.
    blocks->addWidget(new AddressWidget(way.street(), way.geo().value_or(QStringLiteral("-")),
                                        [this](bool closed) { emit mapShown(closed); }));
    if (way.raw())
        blocks->addWidget(new RawWidget(*way.raw()));
    blocks->addWidget(new TagsListWidget(way.tags()));
    blocks->addWidget(new TextInfoWidget(s.tech_task(), way.task().value_or(s.no_data())));
    blocks->addWidget(new TextInfoWidget(s.additionally(), way.extra().value_or(s.no_data())));
    // The raw value also gates the private comment: without it neither block appears, even if the
    // way carries a comment.
    if (way.raw())
        blocks->addWidget(new TextInfoWidget(s.comment_hidden(), way.comment().value_or(s.no_data())));
    blocks->addSpacing(40);
}
