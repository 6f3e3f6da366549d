/*
 * Builds the dark theme as one ThemeData and hands it out by reference. build fills in the colours
 * first, then the palette and style sheet that go with them; darkThemeData runs it once and keeps
 * the result. Text styles come from a separate table, spec, which both font and color consult, so
 * the size, weight and colour of a style stay together. apply puts palette, font and style sheet
 * on the application, while gradients are made afresh for the rectangle given.
 */
#include "KestroThemeData.h"

#include <QApplication>
#include <QRectF>
#include <cstdio>

namespace {

QColor whiteAlpha(double opacity) {
    QColor c(Qt::white);
    c.setAlphaF(opacity);
    return c;
}

// One row of the text style table: the size is in pixels, and the weight is a QFont::Weight kept
// as an int.
struct StyleSpec {
    int size;
    int weight;
    QColor color;
};

// Picks the row for a style; TitleSmall, for example, gives 13 pixels, bold, white. The switch has
// no default, so a compiler can warn when a new TextStyle has no case.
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
    // Reached only by a value outside the listed styles, which then looks like body text.
    return {13, QFont::Normal, Qt::white};
}

QString rgba(const QColor &c) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// The order matters: the palette copies colours already set on the theme. In the style sheet, %1
// is the selection colour, and the single arg call fills it in both rules that use it; another
// percent sign followed by a digit would be taken for a placeholder too.
ThemeData build() {
    ThemeData t;
    t.fontFamily = QStringLiteral("Roboto");
    t.primary = QColor(0x14, 0x14, 0x14);
    t.onPrimary = QColor(0x1B, 0x5E, 0x20);
    t.secondary = QColor(0x43, 0xA0, 0x47);
    t.onSecondary = QColor(0x26, 0x32, 0x38);
    t.tertiary = whiteAlpha(0.12);
    t.error = QColor(0xCF, 0x66, 0x79);
    t.onError = Qt::black;
    t.surface = QColor(0x12, 0x12, 0x12);
    t.onSurface = Qt::white;
    t.inversePrimary = QColor(0xFF, 0x52, 0x52);
    t.snackBarBackground = QColor(0xBA, 0x08, 0x41);
    t.snackBarSuccessBackground = QColor(0x2E, 0x7D, 0x32);
    t.snackBarText = whiteAlpha(0.70);
    t.divider = QColor(0x9E, 0x9E, 0x9E);
    t.hint = QColor(0x9E, 0x9E, 0x9E);

    QPalette p;
    // Setting a role without naming a group covers the active, inactive and disabled states at
    // once.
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
    p.setColor(QPalette::Link, QColor(0x66, 0xBB, 0x6A));
    // These must follow the general settings above, which would otherwise overwrite the grey of
    // disabled text.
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
    return t;
}

} // namespace

const QColor KestroThemeData::mainColor = QColor(0x4C, 0xAF, 0x50); // green

// The gradient runs between the rectangle's own corners, so it has to be made from the rectangle
// being painted: 100 by 40 at the origin goes from (0, 0) to (100, 40).
static QLinearGradient diagonal(const QRectF &rect, const QColor &from, const QColor &to) {
    QLinearGradient g(rect.topLeft(), rect.bottomRight());
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    return g;
}

QLinearGradient KestroThemeData::mainGradient(const QRectF &rect) {
    return diagonal(rect, QColor(0x8B, 0xC3, 0x4A), mainColor); // light green to green
}

// Buttons share the main gradient, so a change there changes them too.
QLinearGradient KestroThemeData::btnGradient(const QRectF &rect) {
    return mainGradient(rect);
}

// Translucent black, from 38 percent opacity at the top left to 54 percent at the bottom right, so
// what lies beneath shows through.
QLinearGradient KestroThemeData::desableGradient(const QRectF &rect) {
    QColor a(Qt::black), b(Qt::black);
    a.setAlphaF(0.38);
    b.setAlphaF(0.54);
    return diagonal(rect, a, b);
}

// The family comes from this object, the size and weight from the fixed table.
QFont ThemeData::font(TextStyle style) const {
    const StyleSpec s = spec(style);
    QFont f(fontFamily);
    f.setPixelSize(s.size);
    f.setWeight(QFont::Weight(s.weight));
    return f;
}

QColor ThemeData::color(TextStyle style) const {
    return spec(style).color;
}

// The static is built on the first call and later calls get the same object, so a reference to it
// stays valid until exit.
const ThemeData &KestroThemeData::darkThemeData() {
    static const ThemeData theme = build();
    return theme;
}

const ThemeData &KestroThemeData::getTheme() {
    std::puts("dark");
    // Output to a pipe or file is buffered, so without the flush the word could appear much later.
    std::fflush(stdout);
    return darkThemeData();
}

// Goes through getTheme, so each call also prints the word; code that only needs the colours can
// use darkThemeData, which prints nothing.
void KestroThemeData::apply(QApplication &app) {
    const ThemeData &t = getTheme();
    app.setPalette(t.palette);
    QFont f(t.fontFamily);
    // The same 13 pixels as the body styles, for widgets that set no font of their own.
    f.setPixelSize(13);
    app.setFont(f);
    app.setStyleSheet(t.styleSheet);
}
