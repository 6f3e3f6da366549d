#pragma once
// Material icons drawn from the Material Icons font by ligature name ("home",
// "bookmark_border", "visibility"), so every icon the screens name is at hand
// without shipping image files.

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace Icons {

QPixmap pixmap(const QString &name, const QColor &color, int size, qreal devicePixelRatio = 1.0);
QIcon icon(const QString &name, const QColor &color = Qt::white, int size = 24);
// The family, or an empty text when the icon font is not installed.
QString fontFamily();

} // namespace Icons
