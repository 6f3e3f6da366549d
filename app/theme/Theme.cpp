/*
 * Builds the one set of colours, fonts, palette and style sheet that the application draws with,
 * and puts it on the running application. The colour and font fields are filled first, then the
 * palette, then the style sheet text, because the later parts read the earlier ones. The finished
 * value lives in a function-local static, so every caller of darkThemeData() or getTheme() shares
 * the same constant object. Style rules that depend on a widget's property are re-evaluated
 * through setStyleState(), which styles the widget again after changing the property.
 */
#include "Theme.h"

#include <QApplication>
#include <QRectF>
#include <QStyle>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

// Takes the opacity as a fraction from 0 to 1, unlike the white and black helpers in build(),
// which take an alpha from 0 to 255.
QColor whiteAlpha(double opacity) {
    QColor c(Qt::white);
    c.setAlphaF(opacity);
    return c;
}

// The size is in pixels, not points. The weight is kept as a plain int and cast back to
// QFont::Weight in ThemeData::font().
struct StyleSpec {
    int size;
    int weight;
    QColor color;
};

// The single table behind ThemeData::font() and ThemeData::color(), so a style's size, weight and
// colour change together here. Sizes do not follow the usual ranking of the names: DisplayLarge is
// 10 px while TitleLarge is 30 px, so look a style up here before picking it.
StyleSpec spec(TextStyle style) {
    const QColor white70 = whiteAlpha(0.70);
    switch (style) {
    case TextStyle::DisplayLarge:
        return {10, QFont::Normal, white70};
    case TextStyle::DisplayMedium:
        return {16, QFont::DemiBold, Qt::white};
    case TextStyle::DisplaySmall:
        return {10, QFont::Normal, QColor(0x9E, 0x9E, 0x9E)};
    case TextStyle::HeadlineLarge:
        return {24, QFont::DemiBold, Qt::white};
    case TextStyle::HeadlineMedium:
    case TextStyle::HeadlineSmall:
        return {10, QFont::Normal, white70};
    case TextStyle::TitleLarge:
        return {30, QFont::DemiBold, Qt::white};
    case TextStyle::TitleMedium:
        return {16, QFont::DemiBold, Qt::white};
    case TextStyle::TitleSmall:
        return {13, QFont::Bold, Qt::white};
    case TextStyle::BodyLarge:
    case TextStyle::BodyMedium:
        return {13, QFont::Normal, Qt::white};
    case TextStyle::BodySmall:
    case TextStyle::LabelLarge:
    case TextStyle::LabelMedium:
        return {10, QFont::Normal, white70};
    case TextStyle::LabelSmall:
        return {16, QFont::DemiBold, Qt::white};
    }
    // Reached only by a value outside the enumerators, since the switch covers all of them; such a
    // value looks like BodyMedium.
    return {13, QFont::Normal, Qt::white};
}

// Writes a colour as style sheet text with alpha on the 0 to 255 scale, so translucent roles stay
// translucent: secondary with alpha 40 becomes rgba(67,160,71,40).
QString rgba(const QColor &c) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// The screens' and controls' own rules. `@role` stands for that role's colour; a widget takes a
// rule through its object name (under its screen's or widget's name where a name repeats) or its
// `styleRole` property.
QString screenRules(const ThemeData &t) {
    // Where two matching rules weigh the same, the later one wins, so their order matters. For a
    // focused code cell in error, the error rule and the focus rule tie, and the focus rule comes
    // later and would take the border; the rule with both error and :focus outweighs them and
    // keeps the error colour. Rules such as [error="true"] compare the property as text, which a
    // bool true matches.
    QString sheet = QStringLiteral(R"(
*[styleRole="mutedText"] { color: @mutedText; background: transparent; }
QLabel#creditLine { color: @faintText; }
QLabel#codeMessage { color: @error; }
QPushButton#resendLink { color: @linkText; border: none; background: transparent; padding: 4px 8px; }
QPushButton#resendLink:focus { color: @onSurface; }
QComboBox[styleRole="bareCombo"] { background: transparent; border: none; padding: 0; }
QToolButton[styleRole="bareButton"] { border: none; background: transparent; }
QLineEdit[styleRole="password"] { lineedit-password-character: 8226; }
QFrame#outline { border: 1px solid @fieldOutline; border-radius: 10px; }
QFrame#outline[focused="true"] { border: 1px solid @fieldOutlineFocused; border-radius: 10px; }
QWidget#codeInput QLineEdit { background: @codeCellFill; color: @onSurface; border: 1px solid @codeCellBorder; border-radius: 10px; padding: 0; }
QWidget#codeInput[error="true"] QLineEdit { border: 2px solid @error; }
QWidget#codeInput QLineEdit:focus { border: 2px solid @codeCellBorderFocused; }
QWidget#codeInput[error="true"] QLineEdit:focus { border: 2px solid @error; }
QWidget#codeInput QLineEdit:disabled { color: @codeCellDisabledText; border-color: @codeCellDisabledBorder; }
QWidget#languageToggle QPushButton { background: transparent; color: @toggleText; border: 1px solid @selected; padding: 0 14px; }
QWidget#languageToggle QPushButton#langRu { border-top-left-radius: 17px; border-bottom-left-radius: 17px; }
QWidget#languageToggle QPushButton#langEn { border-top-right-radius: 17px; border-bottom-right-radius: 17px; border-left: none; }
QWidget#languageToggle QPushButton:checked { background: @selected; color: @onSurface; font-weight: 600; }
QWidget#languageToggle QPushButton:hover:!checked { background: @toggleHover; }
QWidget#languageToggle QPushButton:focus { outline: none; border-color: @focusRing; }
QPushButton[styleRole="filterSegment"] { background: @unselected; color: @onSurface; border: none; padding: 0 14px; }
QPushButton[styleRole="filterSegment"][segment="first"] { border-top-left-radius: 20px; border-bottom-left-radius: 20px; }
QPushButton[styleRole="filterSegment"][segment="last"] { border-top-right-radius: 20px; border-bottom-right-radius: 20px; }
QPushButton[styleRole="filterSegment"]:checked { background: @selected; }
QPushButton[styleRole="filterSegment"]:focus { border: 2px solid @focusRing; }
QFrame#block, QFrame#textInfo { background: @panel; border-radius: 12px; }
QFrame#addressWidget { background: @panel; border-radius: 12px; }
QFrame#addressWidget QToolButton#mapButton { background: @actionButton; border: none; border-radius: 10px; }
QFrame#addressWidget QToolButton#mapButton:hover { background: @actionButtonHover; }
QFrame#addressWidget QToolButton#mapButton:pressed { background: @actionButtonPress; }
QToolButton[styleRole="channelMapButton"] { background: @actionButton; border-radius: 8px; }
QWidget#salePanel { background: @panel; border-top-left-radius: 20px; border-top-right-radius: 20px; }
QWidget#playerBox { background: @playerBackground; }
QLabel#cartBadge { background: @badge; color: @onBadge; border-radius: 9px; font-size: 10px; font-weight: bold; }
QToolButton#mapFilter { background: @mapButton; border-radius: 20px; }
QWidget#placeResults { background: @mapResults; border-radius: 16px; }
QWidget#placeResults QAbstractScrollArea, QWidget#placeResults QAbstractScrollArea > QWidget { background: transparent; }
QLabel[styleRole="mapText"] { color: @onSurface; background: transparent; }
QWidget#addressPanel { background: @mapPanel; border-radius: 14px; }
QWidget#pickerBar { background: @mapBar; border-radius: 20px; }
QWidget#pickerBar QToolButton#closePicker { background: @mapCloseButton; border-radius: 22px; }
QDialog#dateTimeDialog QDateTimeEdit { background: @unselected; border: 1px solid @fieldOutline; border-radius: 10px; padding: 4px 10px; }
QDialog#dateTimeDialog QDateTimeEdit:focus { border: 2px solid @fieldOutlineFocused; }
QDialog#dateTimeDialog QPushButton { background: @unselected; color: @onSurface; border: 1px solid @selected; border-radius: 10px; padding: 7px 18px; min-width: 64px; }
QDialog#dateTimeDialog QPushButton:hover { background: @toggleHover; }
QDialog#dateTimeDialog QPushButton#done { background: @selected; }
QDialog#dateTimeDialog QPushButton:focus { border: 2px solid @focusRing; }
)");
    // Each @name used in the sheet above needs an entry here. A name without one would stay in the
    // text as it is, and that is not valid style sheet syntax. Object names such as #mapButton are
    // untouched, because only text that starts with @ is replaced.
    const QList<std::pair<QString, QColor>> roles = {
        {QStringLiteral("mutedText"), t.mutedText},
        {QStringLiteral("faintText"), t.faintText},
        {QStringLiteral("linkText"), t.linkText},
        {QStringLiteral("error"), t.error},
        {QStringLiteral("onSurface"), t.onSurface},
        {QStringLiteral("fieldOutlineFocused"), t.fieldOutlineFocused},
        {QStringLiteral("fieldOutline"), t.fieldOutline},
        {QStringLiteral("codeCellFill"), t.codeCellFill},
        {QStringLiteral("codeCellBorderFocused"), t.codeCellBorderFocused},
        {QStringLiteral("codeCellBorder"), t.codeCellBorder},
        {QStringLiteral("codeCellDisabledText"), t.codeCellDisabledText},
        {QStringLiteral("codeCellDisabledBorder"), t.codeCellDisabledBorder},
        {QStringLiteral("toggleText"), t.toggleText},
        {QStringLiteral("toggleHover"), t.toggleHover},
        {QStringLiteral("selected"), t.selected},
        {QStringLiteral("unselected"), t.unselected},
        {QStringLiteral("focusRing"), t.focusRing},
        {QStringLiteral("panel"), t.panel},
        {QStringLiteral("actionButtonHover"), t.actionButtonHover},
        {QStringLiteral("actionButtonPress"), t.actionButtonPress},
        {QStringLiteral("actionButton"), t.actionButton},
        {QStringLiteral("playerBackground"), t.playerBackground},
        {QStringLiteral("onBadge"), t.onBadge},
        {QStringLiteral("badge"), t.badge},
        {QStringLiteral("mapButton"), t.mapButton},
        {QStringLiteral("mapResults"), t.mapResults},
        {QStringLiteral("mapPanel"), t.mapPanel},
        {QStringLiteral("mapBar"), t.mapBar},
        {QStringLiteral("mapCloseButton"), t.mapCloseButton},
    };
    // Longer names first, so no role's name swallows the start of another's.
    QList<std::pair<QString, QColor>> byLength = roles;
    // If fieldOutline were replaced first, @fieldOutlineFocused would turn into
    // rgba(96,125,139,255)Focused. Names of equal length cannot be prefixes of one another, so
    // their order among themselves makes no difference.
    std::stable_sort(byLength.begin(), byLength.end(),
                     [](const auto &a, const auto &b) { return a.first.size() > b.first.size(); });
    // The inserted rgba(...) text holds no @, so a later pass cannot alter a colour that an
    // earlier pass put in.
    for (const auto &[name, colour] : std::as_const(byLength))
        sheet.replace(QLatin1Char('@') + name, rgba(colour));
    return sheet;
}

// Fills the theme from top to bottom, and the order counts: several roles copy or derive from ones
// set earlier, t.font() needs fontFamily, and the palette and style sheets read the finished
// colours. It must not call darkThemeData(), whose static is still being initialised while this
// runs.
ThemeData build() {
    ThemeData t;
    t.fontFamily = QStringLiteral("Roboto");
    t.primary = QColor(0x14, 0x14, 0x14);
    t.onPrimary = QColor(0x1B, 0x5E, 0x20);
    t.secondary = QColor(0x43, 0xA0, 0x47);
    t.onSecondary = QColor(0x26, 0x32, 0x38);
    t.tertiary = whiteAlpha(0.12);
    t.error = QColor(0xD6, 0x6F, 0x81); // 4.5:1 on the fields and the rules card
    t.onError = Qt::black;
    t.surface = QColor(0x12, 0x12, 0x12);
    t.onSurface = Qt::white;
    t.inversePrimary = QColor(0xFF, 0x52, 0x52);
    t.snackBarBackground = QColor(0xBA, 0x08, 0x41);
    t.snackBarText = Qt::white;                   // 70 % white fell below 4.5:1 on the crimson and the green
    t.snackBarSuccess = QColor(0x2E, 0x7D, 0x32); // deep green
    t.snackBarInfo = QColor(0x37, 0x47, 0x4F);    // blue grey
    // A copy taken now, not a link: changing snackBarBackground above changes this too, but an
    // assignment placed below this line would not reach it. The same holds for the other roles set
    // from t's own fields.
    t.destructive = t.snackBarBackground;
    t.onDestructive = Qt::white;
    t.accent = QColor(0xEE, 0xFF, 0x41);   // lime
    t.selected = QColor(0x2E, 0x7D, 0x32); // deep green: white text on it at 5:1
    t.unselected = t.onSecondary;          // a dark slate the green stands out from
    t.divider = QColor(0x9E, 0x9E, 0x9E);
    t.hint = QColor(0x9E, 0x9E, 0x9E);

    // Alpha runs from 0 to 255 here, so white(150) is about 59 % opaque.
    const auto white = [](int alpha) { return QColor(255, 255, 255, alpha); };
    const auto black = [](int alpha) { return QColor(0, 0, 0, alpha); };
    const QColor green(0x4C, 0xAF, 0x50);
    t.mutedText = QColor(0x9E, 0x9E, 0x9E);
    t.faintText = white(150);
    t.linkText = QColor(0x66, 0xBB, 0x6A);
    // lighter() scales the brightness in HSV by the given percentage. The strongest channel of
    // secondary is 160, so 140 raises it to about 224 and the visited link's 120 to about 192,
    // which leaves visited links the darker of the two.
    t.pageLink = t.secondary.lighter(140);
    t.pageLinkVisited = t.secondary.lighter(120);
    t.panel = QColor(0x1E, 0x1E, 0x1E);
    t.panelOutline = white(28);
    t.panelFocusRing = white(160);
    t.panelShadow = black(170);
    t.rulesCardTop = QColor(0x22, 0x22, 0x22);
    t.rulesCardBottom = QColor(0x1A, 0x1A, 0x1A);
    t.rulesCardOutline = white(22);
    t.playerBackground = Qt::black;
    t.posterPlaceholder = black(90);
    t.navBar = QColor(0x1A, 0x1A, 0x1A);
    t.navDivider = white(20);
    t.navIndicator = QColor(0x8B, 0xC3, 0x4A, 70);
    t.navHover = white(16);
    t.navContent = white(170);
    t.navContentChosen = Qt::white;
    t.buttonShadow = black(28);
    t.buttonPressShade = black(50);
    t.buttonHoverTint = white(25);
    t.buttonFocusRing = white(200);
    // The same green at two strengths, about 12 % for hover and 24 % for press, so whatever lies
    // behind the button shows through and a press reads stronger than a hover.
    t.outlineButtonHover = QColor(green.red(), green.green(), green.blue(), 30);
    t.outlineButtonPress = QColor(green.red(), green.green(), green.blue(), 60);
    t.actionButton = t.secondary;
    t.actionButtonHover = green;
    t.actionButtonPress = QColor(0x2E, 0x7D, 0x32);
    t.hoverTint = white(20);
    t.pressTint = white(40);
    t.rowHoverTint = white(12);
    t.rowPressTint = white(20);
    t.focusRing = Qt::white;
    t.tileHoverOutline = white(90);
    t.toggleText = white(178);
    t.toggleHover = QColor(t.secondary.red(), t.secondary.green(), t.secondary.blue(), 40);
    t.badge = QColor(0xD3, 0x2F, 0x2F); // white digits at 5:1
    t.onBadge = Qt::white;
    t.fieldFill = white(18);
    t.fieldBorder = white(40);
    t.fieldBorderFocused = Qt::white;
    t.editCardFill = white(14);
    t.fieldOutline = QColor(0x60, 0x7D, 0x8B);
    t.fieldOutlineFocused = t.secondary;
    t.codeCellFill = white(16);
    t.codeCellBorder = white(70);
    t.codeCellBorderFocused = green;
    t.codeCellDisabledText = white(110);
    t.codeCellDisabledBorder = white(35);
    // The panel, bar, results and round buttons over the map are partly see-through, here 200 of
    // 255 or about 78 %, while the close button and the search field are opaque.
    t.mapPanel = QColor(20, 20, 20, 200);
    t.mapBar = QColor(18, 18, 18, 235);
    t.mapResults = QColor(20, 20, 20, 225);
    t.mapButton = QColor(30, 30, 30, 210);
    t.mapCloseButton = QColor(0x42, 0x42, 0x42);
    t.mapSearchField = QColor(24, 24, 24);
    t.markerRing = QColor(0x21, 0x96, 0xF3);
    t.markerShadow = QColor(0x60, 0x7D, 0x8B);
    t.markerFill = Qt::black;
    // font() builds the family from t.fontFamily, so these lines must stay below the one that sets
    // it.
    t.linkFont = t.font(TextStyle::BodyLarge);
    t.linkFont.setUnderline(true);
    t.navBarLabelFont = t.font(TextStyle::BodyMedium);
    t.navBarLabelFont.setPixelSize(12);
    t.navRailLabelFont = t.font(TextStyle::BodySmall);
    t.navWideLabelFont = t.font(TextStyle::TitleSmall);
    // Copied from the chosen label's font and changed only in weight, so both stay at 13 px and a
    // size change to TitleSmall reaches the two alike.
    t.navWideLabelIdleFont = t.navWideLabelFont;
    t.navWideLabelIdleFont.setWeight(QFont::Medium);

    QPalette p;
    p.setColor(QPalette::Window, t.primary);
    p.setColor(QPalette::WindowText, Qt::white);
    p.setColor(QPalette::Base, t.surface);
    p.setColor(QPalette::AlternateBase, t.primary);
    p.setColor(QPalette::Text, Qt::white);
    p.setColor(QPalette::PlaceholderText, t.hint);
    p.setColor(QPalette::Button, t.primary);
    p.setColor(QPalette::ButtonText, Qt::white);
    p.setColor(QPalette::BrightText, t.inversePrimary);
    p.setColor(QPalette::Highlight, whiteAlpha(0.30));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, t.surface);
    p.setColor(QPalette::ToolTipText, Qt::white);
    p.setColor(QPalette::Link, t.linkText);
    // setColor() without a group writes all the groups at once, so the Disabled entries have to
    // come after the general ones or they would be overwritten.
    p.setColor(QPalette::Disabled, QPalette::Text, t.hint);
    p.setColor(QPalette::Disabled, QPalette::WindowText, t.hint);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, t.hint);
    t.palette = p;

    // Plain Qt controls (text buttons, fields, check boxes, dialogs) in the same look;
    // the app's own controls paint themselves.
    t.styleSheet = QStringLiteral(R"(
QWidget { color: white; }
QDialog { background: #1c1c1c; }
QToolTip { background: #121212; color: white; border: 1px solid #333; }
QPushButton[flat="true"], QPushButton#textButton { color: white; border: none; padding: 0; border-radius: 25px; background: transparent; }
QLineEdit, QPlainTextEdit, QTextEdit { background: transparent; color: white; selection-background-color: %1; border: none; }
QCheckBox { spacing: 8px; }
QCheckBox::indicator { width: 18px; height: 18px; border: 2px solid #9e9e9e; border-radius: 4px; background: transparent; }
QCheckBox::indicator:hover { border-color: #d0d0d0; }
QCheckBox::indicator:checked { border-color: #43A047; background: #43A047; image: url(:/lorvans/icons/check.svg); }
QCheckBox::indicator:focus { border-color: white; }
QScrollBar:vertical { background: transparent; width: 8px; margin: 0; }
QScrollBar::handle:vertical { background: rgba(255,255,255,60); border-radius: 4px; min-height: 30px; }
QScrollBar::add-line, QScrollBar::sub-line { height: 0; width: 0; }
QScrollBar:horizontal { background: transparent; height: 8px; margin: 0; }
QScrollBar::handle:horizontal { background: rgba(255,255,255,60); border-radius: 4px; min-width: 30px; }
QFrame[frameShape="4"], QFrame[frameShape="5"] { color: #9e9e9e; }
QComboBox { background: #141414; border: 1px solid #37474F; border-radius: 10px; padding: 6px 10px; }
QComboBox QAbstractItemView { background: #1c1c1c; selection-background-color: %1; }
)")
                       .arg(rgba(whiteAlpha(0.30)));
    // Buttons of plain dialogs (the share sheet) and its read-only address field.
    QColor hover = t.secondary;
    // Alpha 70 makes the hover fill a faint wash of the same green that the pressed state shows at
    // full strength.
    hover.setAlpha(70);
    t.styleSheet +=
        QStringLiteral(R"(
QDialogButtonBox QPushButton { background: %1; color: white; border: 1px solid %2; border-radius: 10px; padding: 7px 18px; min-width: 64px; }
QDialogButtonBox QPushButton:hover { background: %3; }
QDialogButtonBox QPushButton:pressed { background: %2; }
QDialogButtonBox QPushButton:focus { border-color: white; }
QLineEdit#shareText { border: 1px solid %4; border-radius: 10px; padding: 8px; }
)")
            .arg(rgba(t.tertiary), rgba(t.secondary), rgba(hover), rgba(t.onSecondary.lighter(160)));
    // Appended last so that the screens' rules win over the general ones above when both weigh the
    // same. It also needs every role field to be set already, as their values are written into the
    // text here and later changes to a field would not show up.
    t.styleSheet += screenRules(t);
    return t;
}

} // namespace

// The same value as the local green in build(), but held separately, so a change to one does not
// carry over to the other.
const QColor Theme::mainColor = QColor(0x4C, 0xAF, 0x50); // green

// Runs from the top left to the bottom right corner in the coordinates of rect: for a 100 by 40
// rectangle at the origin, from (0,0) to (100,40). The gradient therefore belongs to that
// rectangle and has to be made again when the item moves or changes size.
static QLinearGradient diagonal(const QRectF &rect, const QColor &from, const QColor &to) {
    QLinearGradient g(rect.topLeft(), rect.bottomRight());
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    return g;
}

QLinearGradient Theme::mainGradient(const QRectF &rect) {
    // Deep green to darker green: the white labels drawn on it stay above 4.5:1 (the light
    // green to green it was gave them 2.1 to 2.8).
    return diagonal(rect, QColor(0x2E, 0x7D, 0x32), QColor(0x1B, 0x5E, 0x20));
}

// Shares the main gradient, so changing that one changes the buttons as well.
QLinearGradient Theme::btnGradient(const QRectF &rect) {
    return mainGradient(rect);
}

// Both ends are translucent black, 38 % to 54 %, so the result darkens what is already painted
// beneath it instead of covering it.
QLinearGradient Theme::desableGradient(const QRectF &rect) {
    QColor a(Qt::black), b(Qt::black);
    a.setAlphaF(0.38);
    b.setAlphaF(0.54);
    return diagonal(rect, a, b);
}

// Every call makes a new QFont, so a caller can adjust its copy without affecting the theme, as
// build() does for the link and navigation fonts.
QFont ThemeData::font(TextStyle style) const {
    const StyleSpec s = spec(style);
    QFont f(fontFamily);
    f.setPixelSize(s.size);
    f.setWeight(QFont::Weight(s.weight));
    return f;
}

// Error and any value outside the enumerators fall through to the crimson, so an unknown kind is
// shown as a failure and not as a success.
QColor ThemeData::snackBar(SnackKind kind) const {
    switch (kind) {
    case SnackKind::Success:
        return snackBarSuccess;
    case SnackKind::Info:
        return snackBarInfo;
    case SnackKind::Error:
        break;
    }
    return snackBarBackground;
}

QColor ThemeData::color(TextStyle style) const {
    return spec(style).color;
}

// build() runs on the first call, and the language guarantees that this happens once even if
// threads arrive together. The returned reference stays valid until static objects are destroyed
// at exit.
const ThemeData &Theme::darkThemeData() {
    static const ThemeData theme = build();
    return theme;
}

// Prints on every call, not just the first; use darkThemeData() where the output is not wanted.
// The flush gets the line out at once even when stdout is a pipe and would be buffered.
const ThemeData &Theme::getTheme() {
    std::puts("dark");
    std::fflush(stdout);
    return darkThemeData();
}

// Goes through getTheme(), so each call also prints the line. The 13 px set here matches BodyLarge
// and BodyMedium, which gives widgets without a font of their own the body text size.
void Theme::apply(QApplication &app) {
    const ThemeData &t = getTheme();
    app.setPalette(t.palette);
    QFont f(t.fontFamily);
    f.setPixelSize(13);
    app.setFont(f);
    app.setStyleSheet(t.styleSheet);
}

// The widget must not be null. Qt does not match property selectors again when a property changes,
// so the styling is redone by hand. An unchanged value returns early, which spares the walk over
// all descendants.
void Theme::setStyleState(QWidget *widget, const char *name, const QVariant &value) {
    if (widget->property(name) == value)
        return;
    widget->setProperty(name, value);
    // Descendants are included because rules reach through the parent: setting error on codeInput
    // changes the border of the QLineEdit cells inside it. findChildren() searches all levels but
    // leaves out the widget itself, hence the prepend.
    QList<QWidget *> all = widget->findChildren<QWidget *>();
    all.prepend(widget);
    for (QWidget *w : std::as_const(all)) {
        // unpolish() drops the styling worked out for the old property value and polish() matches
        // the rules anew, so the pair must stay in this order. update() only schedules the
        // repaint.
        w->style()->unpolish(w);
        w->style()->polish(w);
        w->update();
    }
}
