#pragma once
// What assistive technology sees of the tile grid: a list named by the tables, whose items
// are the painted tiles (name: the way's title and place from the model's accessible text;
// description: the rest the tile paints; action: press opens the way, as Enter and a click
// do). Installed once by the first PostGridView. The grid tells a reader which tile has the
// keyboard (announceCurrent) as the arrows move it and when the grid takes the keyboard.

class PostGridView;
class QAccessibleInterface;
class QObject;
class QString;

namespace PostGridAccessible {
void install();
QAccessibleInterface *factory(const QString &className, QObject *object);
// The tile's index among the grid's accessible children, -1 when there is none.
int childIndex(PostGridView *view, int row);
// A focus event for the current tile (and its selection), while the grid has the keyboard.
void announceCurrent(PostGridView *view);
} // namespace PostGridAccessible
