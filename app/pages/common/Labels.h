#pragma once
// Small layout helpers the screens share: a plain-text label in a theme text style
// (server texts are never read as markup) and a box that centres one child.

#include "theme/Theme.h"

#include <QString>

class QLabel;
class QWidget;

QLabel *textLabel(const QString &text, TextStyle style, QWidget *parent = nullptr);
// A widget holding one centred child; a text spans the width so that it can wrap.
QWidget *centred(QWidget *child, bool wrapsText = false);

// The credit line ("created") the account screens carry at their bottom.
QLabel *creditLine(QWidget *parent = nullptr);
