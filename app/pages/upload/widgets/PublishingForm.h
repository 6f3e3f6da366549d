#pragma once
// What the two publishing forms are built of besides their rows: the scrolling column, at
// most 1000 wide, ending in the main button in a box 300 wide with a margin of 20; the text
// shown instead of a form that could not load; and putting a built form in place of the
// one before it.

#include <QString>

class QStackedLayout;
class QVBoxLayout;
class QWidget;
class SimpleButton;

namespace PublishingForm {

struct Column {
    QWidget *scroll;
    QVBoxLayout *rows;
};
Column column(const QString &objectName);
// Adds the button's box, then spaceBelow, then takes the room the rows did not need.
void finish(QVBoxLayout *rows, SimpleButton *button, int spaceBelow);
// The error as it came, centred and wrapping.
QWidget *failure(const QString &text);
// Shows next in body and drops previous (the form shown so far, or null).
void replace(QStackedLayout *body, QWidget *previous, QWidget *next);

} // namespace PublishingForm
