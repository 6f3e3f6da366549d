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
// A PNG bundled with the application. Read as PNG outright: letting Qt guess the format
// loads every image plug-in (WebP, TIFF, SVG and their libraries) before the first frame.
QPixmap bundledPng(const QString &resourcePath);

} // namespace Icons
