/*
 * Makes parts that screens place themselves: labels with a theme font, and a box whose stretches
 * above and below centre its child vertically.
 */
#include "Labels.h"

#include <QLabel>
#include <QVBoxLayout>

QLabel *textLabel(const QString &text, TextStyle style, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    // QLabel's default format guesses from the content and would render text that looks like rich
    // text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(Theme::darkThemeData().font(style));
    return label;
}

QWidget *centred(QWidget *child, bool wrapsText) {
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(24, 0, 24, 0);
    layout->addStretch();
    // Without an alignment the child gets the full width, so its own alignment must centre the
    // text.
    if (wrapsText)
        layout->addWidget(child);
    else
        layout->addWidget(child, 0, Qt::AlignCenter);
    layout->addStretch();
    return box;
}

QLabel *creditLine(QWidget *parent) {
    QLabel *label = textLabel(QString(), TextStyle::BodySmall, parent);
    label->setObjectName(QStringLiteral("creditLine"));
    label->setAlignment(Qt::AlignCenter);
    return label;
}
