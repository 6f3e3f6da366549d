#pragma once
// What assistive technology sees of the tile grid: a list named by the tables, whose items
// are the painted tiles (name: the way's title and place from the model's accessible text;
// description: the rest the tile paints; action: press opens the way, as Enter and a click
// do). Installed once by the first PostGridView.

class QAccessibleInterface;
class QObject;
class QString;

namespace PostGridAccessible {
void install();
QAccessibleInterface *factory(const QString &className, QObject *object);
} // namespace PostGridAccessible
