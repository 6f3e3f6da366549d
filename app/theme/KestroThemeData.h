#pragma once
// The application's one dark look: palette, style sheet, text styles, gradients.
// Built once on first use; there is no light theme.

#include "common/Notice.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QLinearGradient>
#include <QPalette>
#include <QString>

class QApplication;
class QRectF;

enum class TextStyle {
    DisplayLarge,
    DisplayMedium,
    DisplaySmall,
    HeadlineLarge,
    HeadlineMedium,
    HeadlineSmall,
    TitleLarge,
    TitleMedium,
    TitleSmall,
    BodyLarge,
    BodyMedium,
    BodySmall,
    LabelLarge,
    LabelMedium,
    LabelSmall,
};

struct ThemeData {
    QPalette palette;
    QString styleSheet;
    QString fontFamily;
    // Colour scheme
    QColor primary, onPrimary, secondary, onSecondary, tertiary, error, onError, surface, onSurface,
        inversePrimary, snackBarBackground, snackBarText, divider, hint;
    // Snack bars of the other kinds; snackBarBackground stays the failures' crimson.
    QColor snackBarSuccess, snackBarInfo;
    // Actions that destroy what cannot be had back (deleting the account).
    QColor destructive, onDestructive;
    // The lime accent of the widest navigation rail.
    QColor accent;
    // A choice that is on (the channel filter's chosen option), and one that is not.
    QColor selected, unselected;

    QColor snackBar(SnackKind kind) const;

    QFont font(TextStyle style) const;
    QColor color(TextStyle style) const;
};

class KestroThemeData {
public:
    static const QColor mainColor;
    static QLinearGradient mainGradient(const QRectF &rect);
    static QLinearGradient btnGradient(const QRectF &rect);
    static QLinearGradient desableGradient(const QRectF &rect);

    static const ThemeData &darkThemeData();
    // Prints "dark" and returns the one theme.
    static const ThemeData &getTheme();
    // Palette, style sheet and font for the whole application.
    static void apply(QApplication &app);
};
