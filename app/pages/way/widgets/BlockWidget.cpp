/*
 * Stacks a heading and the given widgets vertically, in list order, inside one frame.
 */
#include "BlockWidget.h"

#include "theme/Theme.h"

#include <QLabel>
#include <QVBoxLayout>

BlockWidget::BlockWidget(const QString &title, const QList<QWidget *> &children, QWidget *parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("block"));
    auto *heading = new QLabel(title);
    heading->setObjectName(QStringLiteral("blockTitle"));
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(Theme::darkThemeData().font(TextStyle::TitleSmall));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 14);
    layout->setSpacing(8);
    layout->addWidget(heading);
    // Adding a child to the layout makes this frame its parent, so the block owns and deletes it.
    for (QWidget *child : children)
        layout->addWidget(child);
}
