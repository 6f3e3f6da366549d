// Contrast of the theme's colours, computed from the theme itself with the WCAG relative
// luminance: every text role against each background it is drawn on at least 4.5:1, every
// focus ring against what surrounds it at least 3:1. Translucent colours are laid over what
// lies below them first (a field's fill over the window, the map's panels over the lightest
// map, which is the worst case for their white text).

#include "TestMain.h"

#include "theme/Theme.h"

#include <QLinearGradient>
#include <QTest>
#include <cmath>

namespace {
namespace LORVANS_UNITY_ID {

// Turns a gamma-encoded sRGB channel (0 to 1) into linear light. Near black the curve is a
// straight line, above it a power: 0x76 is 0.463 and becomes about 0.181.
double channel(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The weights add up to 1, so white gives 1 and a grey gives its channel's linear value. Alpha is
// ignored, which is why translucent colours must go through over() first.
double luminance(const QColor &c) {
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor &a, const QColor &b) {
    const double la = luminance(a), lb = luminance(b);
    // Lighter over darker, so the order of the arguments does not matter. The 0.05 keeps the
    // divisor above zero: white on black is 1.05 / 0.05 = 21, and equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// top laid over an opaque bottom.
QColor over(const QColor &top, const QColor &bottom) {
    // Mixes the encoded channel values, as ordinary painting does, not linear light: white at half
    // alpha over black gives 0.5 in each channel. The bottom's own alpha is not read and the
    // result is opaque.
    const double a = top.alphaF();
    auto mix = [a](double t, double b) { return t * a + b * (1 - a); };
    return QColor::fromRgbF(float(mix(top.redF(), bottom.redF())), float(mix(top.greenF(), bottom.greenF())),
                            float(mix(top.blueF(), bottom.blueF())));
}

// The colours a gradient runs through, at its ends.
QList<QColor> stops(const QLinearGradient &g) {
    // Keeps the colours and drops their positions. A gradient with no stops set reports Qt's
    // default pair, black and white.
    QList<QColor> out;
    for (const QGradientStop &s : g.stops())
        out << s.second;
    return out;
}

} // namespace LORVANS_UNITY_ID
} // namespace

namespace C = LORVANS_UNITY_ID;

// The data function pairs each foreground with the ground it stands on, row() flattens both to
// opaque colours, and the test function only compares the ratio with the minimum. A new colour
// role therefore needs just a new row.
class ContrastTest : public QObject {
    Q_OBJECT

    static void row(const QString &what, const QColor &fore, const QColor &back, double minimum) {
        // The ground has to be opaque before the foreground is mixed onto it. Black is the
        // fallback under a translucent ground, so a caller who knows what really lies below
        // flattens it with over() first.
        const QColor opaque = back.alpha() == 255 ? back : C::over(back, Qt::black);
        QTest::newRow(qPrintable(what)) << C::over(fore, opaque) << opaque << minimum;
    }

private slots:
    void themeColoursContrast_data() {
        // Names and types must match the QFETCH lines of the test, and row() streams its values in
        // this same order.
        QTest::addColumn<QColor>("fore");
        QTest::addColumn<QColor>("back");
        QTest::addColumn<double>("minimum");
        const ThemeData &t = Theme::darkThemeData();
        const QColor white(Qt::white);
        // The field and edit card fills are laid over the window colour here; left to row(), a
        // translucent fill would be measured over black instead.
        const QList<std::pair<const char *, QColor>> grounds{
            {"window", t.primary},
            {"surface", t.surface},
            {"panel", t.panel},
            {"rules card top", t.rulesCardTop},
            {"rules card bottom", t.rulesCardBottom},
            {"navigation bar", t.navBar},
            {"field", C::over(t.fieldFill, t.primary)},
            {"edit card", C::over(t.editCardFill, t.primary)},
        };
        // Text: every style of the type scale and the text roles, wherever text stands.
        const QList<std::pair<const char *, TextStyle>> styles{
            {"DisplayLarge", TextStyle::DisplayLarge},     {"DisplayMedium", TextStyle::DisplayMedium},
            {"DisplaySmall", TextStyle::DisplaySmall},     {"HeadlineLarge", TextStyle::HeadlineLarge},
            {"HeadlineMedium", TextStyle::HeadlineMedium}, {"HeadlineSmall", TextStyle::HeadlineSmall},
            {"TitleLarge", TextStyle::TitleLarge},         {"TitleMedium", TextStyle::TitleMedium},
            {"TitleSmall", TextStyle::TitleSmall},         {"BodyLarge", TextStyle::BodyLarge},
            {"BodyMedium", TextStyle::BodyMedium},         {"BodySmall", TextStyle::BodySmall},
            {"LabelLarge", TextStyle::LabelLarge},         {"LabelMedium", TextStyle::LabelMedium},
            {"LabelSmall", TextStyle::LabelSmall},
        };
        // Every text colour is crossed with every ground: 15 styles and 8 roles on 8 grounds make
        // 184 rows. A colour added here must therefore reach 4.5:1 on all eight.
        QList<std::pair<QString, QColor>> texts;
        for (const auto &[name, style] : styles)
            texts.append({QString::fromLatin1(name), t.color(style)});
        texts.append({u"mutedText"_qs, t.mutedText});
        texts.append({u"faintText"_qs, t.faintText});
        texts.append({u"linkText"_qs, t.linkText});
        texts.append({u"pageLink"_qs, t.pageLink});
        texts.append({u"pageLinkVisited"_qs, t.pageLinkVisited});
        texts.append({u"hint"_qs, t.hint});
        texts.append({u"error"_qs, t.error});
        texts.append({u"toggleText"_qs, t.toggleText});
        for (const auto &[text, colour] : texts) {
            for (const auto &[ground, back] : grounds)
                row(text + u" on " + QLatin1String(ground), colour, back, 4.5);
        }
        // From here on each colour is measured only against the ground it belongs to, not against
        // the whole list.
        row(u"navContent on the bar"_qs, t.navContent, t.navBar, 4.5);
        // The pill is laid over the bar first, so the text is measured against the blend of the
        // two.
        row(u"navContentChosen on its pill"_qs, t.navContentChosen, C::over(t.navIndicator, t.navBar), 4.5);
        row(u"snack bar text on a failure"_qs, t.snackBarText, t.snackBarBackground, 4.5);
        row(u"snack bar text on a success"_qs, t.snackBarText, t.snackBarSuccess, 4.5);
        row(u"snack bar text on a notice"_qs, t.snackBarText, t.snackBarInfo, 4.5);
        row(u"onDestructive"_qs, t.onDestructive, t.destructive, 4.5);
        row(u"onBadge"_qs, t.onBadge, t.badge, 4.5);
        row(u"a chosen filter's text"_qs, white, t.selected, 4.5);
        row(u"a filter's text"_qs, white, t.unselected, 4.5);
        // The rectangle only places the gradient; what is measured is the colour of each stop.
        for (const QColor &c : C::stops(Theme::btnGradient(QRectF(0, 0, 100, 40))))
            row(u"a button's label on %1"_qs.arg(c.name()), t.color(TextStyle::TitleSmall), c, 4.5);
        for (const QColor &c : C::stops(Theme::mainGradient(QRectF(0, 0, 100, 40))))
            row(u"a chosen chip's label on %1"_qs.arg(c.name()), t.color(TextStyle::BodyMedium), c, 4.5);
        for (const auto &[name, panel] : {std::pair{"mapPanel", t.mapPanel}, std::pair{"mapBar", t.mapBar},
                                          std::pair{"mapResults", t.mapResults}})
            row(u"onSurface on %1 over a white map"_qs.arg(QLatin1String(name)), t.onSurface,
                C::over(panel, white), 4.5);
        row(u"onSurface on the map's search field"_qs, t.onSurface, t.mapSearchField, 4.5);

        // Focus rings against what lies around them.
        for (const auto &[ground, back] : grounds) {
            // Rings need 3:1, not the 4.5:1 of text. Both general rings are tried on all eight
            // grounds; the more specific ones below only where they appear.
            const QString on = u" on "_qs + QLatin1String(ground);
            row(u"focusRing"_qs + on, t.focusRing, back, 3);
            row(u"buttonFocusRing"_qs + on, t.buttonFocusRing, back, 3);
        }
        row(u"panelFocusRing on a panel"_qs, t.panelFocusRing, t.panel, 3);
        row(u"fieldBorderFocused on a field"_qs, t.fieldBorderFocused, C::over(t.fieldFill, t.primary), 3);
        row(u"fieldOutlineFocused on an edit card"_qs, t.fieldOutlineFocused,
            C::over(t.editCardFill, t.primary), 3);
        row(u"codeCellBorderFocused on a cell"_qs, t.codeCellBorderFocused,
            C::over(t.codeCellFill, t.primary), 3);
        row(u"a focused tile's ring on the window"_qs, t.secondary, t.primary, 3);
        row(u"a focused destination's ring on the bar"_qs, t.accent, t.navBar, 3);
        // This ring is measured twice, against the bar and against the pill, so an accent that
        // stands out from only one of them fails.
        row(u"a focused destination's ring on its pill"_qs, t.accent, C::over(t.navIndicator, t.navBar), 3);
    }
    void themeColoursContrast() {
        QFETCH(QColor, fore);
        QFETCH(QColor, back);
        QFETCH(double, minimum);
        const double ratio = C::contrast(fore, back);
        // There is no tolerance: a ratio of 4.496 fails against 4.5, although the message rounds
        // it to 4.50:1.
        QVERIFY2(ratio >= minimum,
                 qPrintable(u"%1 on %2: %3:1, needs %4:1"_qs.arg(
                     fore.name(), back.name(), QString::number(ratio, 'f', 2), QString::number(minimum))));
    }

    // The arithmetic itself, on the pairs WCAG gives.
    void luminanceAsWcagGivesIt() {
        // QCOMPARE is fuzzy for doubles, so rounding in 1.05 / 0.05 does no harm.
        QCOMPARE(C::contrast(Qt::white, Qt::black), 21.0);
        QCOMPARE(C::contrast(Qt::white, Qt::white), 1.0);
        // 0x76 has luminance 0.181, and 1.05 / 0.231 is about 4.54: a grey just above the text
        // minimum.
        QVERIFY(qAbs(C::contrast(QColor(0x76, 0x76, 0x76), Qt::white) - 4.54) < 0.01);
        // 0x95 gives about 2.995, a hair under 3, hence the wider tolerance.
        QVERIFY(qAbs(C::contrast(QColor(0x95, 0x95, 0x95), Qt::white) - 3.0) < 0.02);
        // A fully transparent top must leave the bottom as it was; swapped weights in over() would
        // give white here.
        QCOMPARE(C::over(QColor(255, 255, 255, 0), Qt::black), QColor(Qt::black));
    }
};

// Only colour values are computed and no widget is made, so the test does without a GUI
// application.
LORVANS_TEST_GUILESS_MAIN(ContrastTest)
#include "tst_contrast.moc"
