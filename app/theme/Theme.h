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
class QVariant;
class QWidget;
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

    // Roles the screens and controls draw with, named by what they are for. Widgets styled by
    // the application style sheet carry an object name or a `styleRole` property it matches;
    // widgets that paint themselves read these.
    // Text
    QColor mutedText;                 // secondary lines: hints, details, countdowns, field labels
    QColor faintText;                 // the version/credit line under the account forms
    QColor linkText;                  // links inside plain text (the rules, "send again")
    QColor pageLink, pageLinkVisited; // links of the static pages
    // Panels and surfaces
    QColor panel;          // the raised blocks of the way page, the sale panel, the menu's title box
    QColor panelOutline;   // the menu title box's hairline
    QColor panelFocusRing; // a focused panel (the author's row)
    QColor panelShadow;    // the sale panel's shadow
    QColor rulesCardTop, rulesCardBottom, rulesCardOutline; // the rules card's gradient and edge
    QColor playerBackground;                                // behind the video
    QColor posterPlaceholder;                               // a project card whose poster has not come
    // Navigation
    QColor navBar, navDivider;           // the bottom bar and its top line
    QColor navIndicator, navHover;       // the pill behind the chosen and the hovered destination
    QColor navContent, navContentChosen; // icons and labels of the other and the chosen destination
    // Buttons
    QColor buttonShadow, buttonPressShade, buttonHoverTint, buttonFocusRing; // the filled main button
    QColor outlineButtonHover, outlineButtonPress;                           // the outlined button's fill
    QColor actionButton, actionButtonHover, actionButtonPress; // square green buttons (show on map)
    QColor hoverTint, pressTint;       // light wash over a hovered/pressed menu or choice
    QColor rowHoverTint, rowPressTint; // the same over a text row
    QColor focusRing;                  // the ring of a focused chip, filter or menu button
    QColor tileHoverOutline;           // a hovered tile's edge
    QColor toggleText, toggleHover;    // the segments of the language switch that are not chosen
    QColor badge, onBadge;             // the cart's count
    // Text fields
    QColor fieldFill, fieldBorder, fieldBorderFocused;      // the account forms' rounded fields
    QColor editCardFill, fieldOutline, fieldOutlineFocused; // the outlined edit cards
    QColor codeCellFill, codeCellBorder, codeCellBorderFocused, codeCellDisabledText,
        codeCellDisabledBorder; // the confirmation code's digit cells
    // Over the map
    QColor mapPanel;                             // the picker's address
    QColor mapBar;                               // the picker's bottom bar
    QColor mapResults;                           // the place search's results
    QColor mapButton;                            // round buttons over the map (the filter)
    QColor mapCloseButton;                       // the picker's close button
    QColor mapSearchField;                       // the place search's dark field
    QColor markerRing, markerShadow, markerFill; // a way's marker
    // Fonts beyond the text styles
    QFont linkFont;             // a link standing alone ("send again"), underlined
    QFont navBarLabelFont;      // under the bottom bar's icons
    QFont navRailLabelFont;     // under the compact rail's icons
    QFont navWideLabelFont;     // beside the wide rail's icons, the chosen destination
    QFont navWideLabelIdleFont; // the same, the other destinations

    QColor snackBar(SnackKind kind) const;

    QFont font(TextStyle style) const;
    QColor color(TextStyle style) const;
};

class Theme {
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
    // Sets a property the style sheet's rules match on and restyles the widget and all it holds.
    static void setStyleState(QWidget *widget, const char *name, const QVariant &value);
};
