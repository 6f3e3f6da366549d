/*
 * Supplies the frame around a publishing form: column() hands out the scroll area and its rows,
 * the caller fills the rows, and finish() closes them with the button. replace() swaps such a
 * form, or the widget from failure(), into a stacked layout.
 */
#include "PublishingForm.h"

#include "controls/SimpleButton.h"
#include "pages/common/CentredColumn.h"
#include "pages/common/Labels.h"

#include <QLabel>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace PublishingForm {

Column column(const QString &objectName) {
    const CentredColumn centred = centredColumn(objectName, 1000, QMargins(10, 10, 10, 10), 10);
    centred.scroll->setMinimumWidth(200);
    return {centred.scroll, centred.column};
}

// Call it last: a row added later would land below the stretch. The box has 300 - 20 - 20 = 260
// left for the button.
void finish(QVBoxLayout *rows, SimpleButton *button, int spaceBelow) {
    auto *box = new QWidget;
    box->setFixedWidth(300);
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(20, 20, 20, 20);
    boxLayout->addWidget(button, 0, Qt::AlignCenter);
    rows->addWidget(box, 0, Qt::AlignHCenter);
    rows->addSpacing(spaceBelow);
    // Room the wrapping rows did not need goes below the form, never into its fields.
    rows->addStretch(1);
}

QWidget *failure(const QString &text) {
    QLabel *label = textLabel(text, TextStyle::BodyLarge);
    label->setObjectName(QStringLiteral("loadError"));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setContentsMargins(10, 10, 10, 10);
    return centred(label, true);
}

void replace(QStackedLayout *body, QWidget *previous, QWidget *next) {
    // next becomes current before previous is taken out. removeWidget() does not delete, and
    // deleteLater() waits for the event loop, so a handler still running in previous can finish
    // first.
    body->setCurrentIndex(body->addWidget(next));
    if (previous) {
        body->removeWidget(previous);
        previous->deleteLater();
    }
}

} // namespace PublishingForm
