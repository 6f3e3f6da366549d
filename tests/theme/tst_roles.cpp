// The theme's roles as the widgets see them, and screens that carry no colour or font of
// their own: every one comes from the application style sheet or from ThemeData.

#include "Emulator.h"
#include "TestMain.h"
#include "TestSupport.h"

#include "api/HttpClient.h"
#include "controls/InputFieldWidget.h"
#include "controls/SimpleInputFieldContainer.h"
#include "facilities/Facilities.h"
#include "facilities/PackageInfo.h"
#include "generated/S.h"
#include "main/LocaleProvider.h"
#include "main/Main.h"
#include "main/Router.h"
#include "main/Routes.h"
#include "pages/account/widgets/CodeInput.h"
#include "pages/common/ErrorPage.h"
#include "pages/common/Labels.h"
#include "pages/common/StaticPages.h"
#include "pages/home/HomeFilterDialog.h"
#include "pages/index/Index.h"
#include "pages/moderation/ComplainPage.h"
#include "pages/start/LanguageToggle.h"
#include "pages/way/widgets/AddressWidget.h"
#include "pages/way/widgets/BlockWidget.h"
#include "pages/way/widgets/SalePanel.h"
#include "pages/way/widgets/TextInfoWidget.h"
#include "theme/Spinner.h"
#include "theme/Theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <functional>

using namespace Qt::StringLiterals;
using TestSupport::waitUntil;

using Make = std::function<QWidget *()>;
using Pick = std::function<QWidget *(QWidget *)>;
// QTest keeps row values in QVariants, so the two function types must be declared as metatypes
// before addColumn and QFETCH can carry them. The macro has to stand at global scope, outside the
// unnamed namespace below.
Q_DECLARE_METATYPE(Make)
Q_DECLARE_METATYPE(Pick)
Q_DECLARE_METATYPE(QPalette::ColorRole)

namespace {

// Fixed name and version, handed to Facilities once in initTestCase, so what the widgets show does
// not depend on the build.
class Package final : public PackageInfo {
public:
    QString appName() const override { return QStringLiteral("lorvans"); }
    QString version() const override { return QStringLiteral("0.2.11+31"); }
};

const ThemeData &theme() {
    return Theme::darkThemeData();
}

// A colour or a font written into a widget's own style sheet.
const QRegularExpression &literalLook() {
    // Matches on whole words: "font-size: 12px", "#1a2b3c" and "rgba (0, 0, 0, 1)" are hits, while
    // "margin: 4px" and "font-style: italic" are not. The keyword transparent counts as a colour
    // too. Static, so the pattern is compiled once.
    static const QRegularExpression re(
        QStringLiteral(R"(#[0-9a-fA-F]{3,8}\b|\b(rgba?|hsla?|hsva?)\s*\(|\bfont(-size|-weight|-family)?\s*:|)"
                       R"(\b(white|black|red|green|blue|gray|grey|yellow|orange|transparent)\b)"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

// Every widget under root (itself included) whose own style sheet names a colour or a font.
QStringList inlineLooks(QWidget *root) {
    QList<QWidget *> all = root->findChildren<QWidget *>();
    // findChildren goes through all descendants but leaves out the widget it is called on, so root
    // is added by hand.
    all.prepend(root);
    QStringList found;
    for (const QWidget *w : std::as_const(all)) {
        // styleSheet() gives only the text set on this very widget, not what it takes from a
        // parent or the application. A hit therefore names the widget at fault, and simplified()
        // keeps its sheet on one line of the report.
        if (w->styleSheet().contains(literalLook()))
            found << u"%1#%2: %3"_s.arg(QLatin1String(w->metaObject()->className()), w->objectName(),
                                        w->styleSheet().simplified());
    }
    return found;
}

// The pick for rows whose built widget is itself the target. Rows write Pick(self) because the
// value streamed into a row must have exactly the column's type, and a bare function pointer does
// not.
QWidget *self(QWidget *w) {
    return w;
}

// Tests the widget itself first, since findChild searches only below it. The name is captured by
// value because the lambda stays in the data table after the _data function has returned.
Pick named(const QString &name) {
    return [name](QWidget *w) -> QWidget * {
        if (w->objectName() == name)
            return w;
        return w->findChild<QWidget *>(name);
    };
}

// Finds the first descendant with the given styleRole; the widget itself is not considered. A
// child without the property reads as an empty string and is passed over. Null when nothing
// matches, which the test's QVERIFY(target) reports.
Pick withRole(const QString &role) {
    return [role](QWidget *w) -> QWidget * {
        for (QWidget *child : w->findChildren<QWidget *>()) {
            if (child->property("styleRole").toString() == role)
                return child;
        }
        return nullptr;
    };
}

// Gives a bare widget the object name, and if asked the dynamic property, that style sheet
// selectors match on, then hands it back for use inside a row. value is read only when property is
// given. Call it before the widget is polished: a property set later does not by itself make Qt
// apply the rules again.
QWidget *labelled(QWidget *w, const char *name, const char *property = nullptr, const char *value = nullptr) {
    w->setObjectName(QLatin1String(name));
    if (property)
        w->setProperty(property, QLatin1String(value));
    return w;
}

// The colour of a point of a widget's border as drawn.
QColor borderColour(QWidget *w) {
    // Takes the leftmost pixel at half height, clear of rounded corners: for a widget 120 high
    // that is the point (0, 60). It works only for widgets that draw a border along their left
    // edge.
    return w->grab().toImage().pixelColor(0, w->height() / 2);
}

} // namespace

// Most rows and tests here build a widget alone and read its resolved palette or its painted
// border. The last test runs the whole application against the emulator and walks its screens.
// They share the application-wide theme from initTestCase, and cleanup takes down whatever root is
// left.
class RolesTest : public QObject {
    Q_OBJECT
    TestSupport::Emulator m_emulator;
    // Set only by the screens test. It is a member rather than a local so that cleanup can destroy
    // it even when a QVERIFY has returned early.
    std::unique_ptr<Main> m_root;
    QString m_token;
    QString m_wayId;

    // Needs m_root. A miss comes back as false instead of failing the test, so the caller can note
    // it and go on to the next screen.
    bool settle(const std::function<bool(QWidget *)> &isWanted) {
        return TestSupport::settledOn(*m_root, isWanted);
    }

private slots:
    void initTestCase() {
        S::load(u"en"_s);
        Facilities::setPackageInfo(std::make_unique<Package>());
        HttpClient::install();
        // The style sheet has to be on the application before a widget is built and polished,
        // otherwise the palettes compared below would be the platform's own.
        Theme::apply(*qApp);
    }

    void cleanup() {
        m_root.reset();
        // Objects given to deleteLater wait for a DeferredDelete event, and no event loop is sure
        // to deliver it between tests. A null receiver sends it to all objects waiting, so nothing
        // of one test lives on into the next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A role named in the style sheet that the theme does not fill in would leave the
    // whole rule unreadable.
    void everyRoleInTheSheetIsFilledIn() {
        const QString sheet = theme().styleSheet;
        QVERIFY(!sheet.isEmpty());
        // An @ marks a role still to be filled in, so the finished sheet may not contain one at
        // all. On failure 80 characters are shown from 40 before it: a hit at 100 prints from 60,
        // a hit at 10 from the start.
        const qsizetype at = sheet.indexOf(u'@');
        QVERIFY2(at < 0, qPrintable(sheet.mid(qMax<qsizetype>(0, at - 40), 80)));
    }

    // Each row holds a builder, a way to the widget in question, a palette role and the theme
    // colour expected there. It stores a builder rather than a widget so that every row gets a
    // fresh one, made and destroyed while that row runs.
    void widgetsResolveTheirRoles_data() {
        QTest::addColumn<Make>("make");
        QTest::addColumn<Pick>("pick");
        QTest::addColumn<QPalette::ColorRole>("role");
        QTest::addColumn<QColor>("expected");
        const ThemeData &t = theme();
        // These are the palette entries where Qt puts a style sheet's text colour and background
        // when it polishes a widget. That lets the test read the result without painting anything.
        const auto text = QPalette::WindowText;
        const auto buttonText = QPalette::ButtonText;
        const auto ground = QPalette::Window;
        QTest::newRow("error page detail") << Make([] { return new ErrorPage(u"/nowhere"_s); })
                                           << named(u"errorDetail"_s) << text << t.mutedText;
        QTest::newRow("field label") << Make([] {
            return new SimpleInputFieldContainer(nullptr, u"Name"_s, u"person"_s);
        }) << withRole(u"mutedText"_s)
                                     << text << t.mutedText;
        QTest::newRow("credit line") << Make([] { return creditLine(); }) << Pick(self) << text
                                     << t.faintText;
        QTest::newRow("block") << Make([] { return new BlockWidget(u"T"_s, {}); }) << Pick(self) << ground
                               << t.panel;
        QTest::newRow("text block") << Make([] { return new TextInfoWidget(u"T"_s, u"x"_s); }) << Pick(self)
                                    << ground << t.panel;
        QTest::newRow("address block") << Make([] { return new AddressWidget(u"s"_s, u"p"_s, [](bool) {}); })
                                       << Pick(self) << ground << t.panel;
        QTest::newRow("address map button")
            << Make([] { return new AddressWidget(u"s"_s, u"p"_s, [](bool) {}); }) << named(u"mapButton"_s)
            << ground << t.actionButton;
        QTest::newRow("sale panel") << Make([] {
            return new SalePanel({false, {}, u"100"_s});
        }) << Pick(self) << ground << t.panel;
        QTest::newRow("language switch, the other language")
            << Make([] { return new LanguageToggle; }) << Pick([](QWidget *w) -> QWidget * {
                   // The button of the language in use is checked, so the first unchecked one is
                   // the other language. With none unchecked the null makes the row fail.
                   for (QPushButton *b : w->findChildren<QPushButton *>()) {
                       if (!b->isChecked())
                           return b;
                   }
                   return nullptr;
               })
            << buttonText << t.toggleText;
        QTest::newRow("feed filter, a segment not chosen")
            << Make([] { return new HomeFilterDialog(0, u"pay"_s, [](int) {}); })
            << Pick([](QWidget *w) -> QWidget * { return static_cast<HomeFilterDialog *>(w)->position(0); })
            << ground << t.unselected;
        // This row and those after it use plain Qt widgets that wear only the name or role a rule
        // selects on, so the rule is tested without its page. A name changed in the style sheet
        // has to change here too.
        QTest::newRow("code message")
            << Make([] { return labelled(new QLabel, "codeMessage"); }) << Pick(self) << text << t.error;
        QTest::newRow("send again") << Make([] {
            auto *b = new QPushButton(u"again"_s);
            b->setFlat(true);
            return labelled(b, "resendLink");
        }) << Pick(self) << buttonText
                                    << t.linkText;
        QTest::newRow("cart badge") << Make([] { return labelled(new QLabel, "cartBadge"); }) << Pick(self)
                                    << ground << t.badge;
        QTest::newRow("player box") << Make([] { return labelled(new QWidget, "playerBox"); }) << Pick(self)
                                    << ground << t.playerBackground;
        QTest::newRow("map filter") << Make([] { return labelled(new QToolButton, "mapFilter"); })
                                    << Pick(self) << ground << t.mapButton;
        QTest::newRow("place results") << Make([] { return labelled(new QWidget, "placeResults"); })
                                       << Pick(self) << ground << t.mapResults;
        QTest::newRow("picker address") << Make([] { return labelled(new QWidget, "addressPanel"); })
                                        << Pick(self) << ground << t.mapPanel;
        QTest::newRow("picker close") << Make([] {
            // The bar is returned as the root because it owns the button and deletes it; the pick
            // then goes down to the button.
            QWidget *bar = labelled(new QWidget, "pickerBar");
            labelled(new QToolButton(bar), "closePicker");
            return bar;
        }) << named(u"closePicker"_s) << ground
                                      << t.mapCloseButton;
        QTest::newRow("channel map button")
            << Make([] { return labelled(new QToolButton, "", "styleRole", "channelMapButton"); })
            << Pick(self) << ground << t.actionButton;
        QTest::newRow("text over the map")
            << Make([] { return labelled(new QLabel, "", "styleRole", "mapText"); }) << Pick(self) << text
            << t.onSurface;
    }

    void widgetsResolveTheirRoles() {
        QFETCH(Make, make);
        QFETCH(Pick, pick);
        QFETCH(QPalette::ColorRole, role);
        QFETCH(QColor, expected);
        std::unique_ptr<QWidget> built(make());
        // The widget is never shown, so the polishing that a show would cause has to be asked for.
        // Until then its palette holds none of the style sheet's colours.
        built->ensurePolished();
        QWidget *target = pick(built.get());
        QVERIFY(target);
        target->ensurePolished();
        // Compared as 8-bit ARGB, alpha included, because QColor's own equality also tells apart
        // equal colours that are stored in different ways.
        QCOMPARE(target->palette().color(role).rgba(), expected.rgba());
        // Searched from the root and not from the target: a colour written into a sibling fails
        // the row, and so does one that happens to equal the theme's.
        const QStringList inline_ = inlineLooks(built.get());
        QVERIFY2(inline_.isEmpty(), qPrintable(inline_.join(u'\n')));
    }

    // The digit cells take the error colour while the code is marked wrong, and their
    // own border again once it is not.
    void codeCellsFollowTheError() {
        CodeInput input;
        input.show();
        QVERIFY(QTest::qWaitForWindowExposed(&input));
        QLineEdit *cell = input.cell(3);
        const QColor idle = borderColour(cell);
        // If the idle border already had the error colour, the comparisons after it would prove
        // nothing.
        QVERIFY(idle != theme().error);
        input.setError(true);
        // There is no wait here, so the new border has to be in force by the time setError
        // returns.
        QCOMPARE(borderColour(cell), theme().error);
        input.setError(false);
        QCOMPARE(borderColour(cell), idle);
        QVERIFY(inlineLooks(&input).isEmpty());
    }

    // The edit card's outline turns green while its field has the focus.
    void editOutlineFollowsTheFocus() {
        QWidget window;
        // Somewhere else for the focus to go, so the card can be seen without it both before and
        // after. The window owns both children.
        auto *other = new QLineEdit(&window);
        auto *card = new InputFieldWidget(nullptr, u"Title"_s, QString(), u"title"_s, u"hint"_s, &window);
        card->move(0, 40);
        card->resize(300, 120);
        window.resize(300, 200);
        window.show();
        window.activateWindow();
        // Focus takes effect only in an active window, so being exposed is not enough here.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto *outline = card->findChild<QWidget *>(u"outline"_s);
        QVERIFY(outline);
        other->setFocus();
        // The focus change and the restyling may need the event loop, so the pixel is polled for
        // up to five seconds.
        QTRY_COMPARE_WITH_TIMEOUT(borderColour(outline), theme().fieldOutline, 5000);
        card->findChild<QLineEdit *>()->setFocus();
        QTRY_COMPARE_WITH_TIMEOUT(borderColour(outline), theme().fieldOutlineFocused, 5000);
        other->setFocus();
        QTRY_COMPARE_WITH_TIMEOUT(borderColour(outline), theme().fieldOutline, 5000);
    }

    // Real screens filled from the demo data: no widget on them brings a colour or a font
    // of its own.
    void screensCarryNoLookOfTheirOwn() {
        QString error;
        QVERIFY2(m_emulator.start(&error), qPrintable(error));
        // The token is fetched through the API and put into the settings store below, so the
        // application starts signed in without going through the login screen.
        m_token = m_emulator.signIn(u"demo"_s, u"demo123"_s);
        QVERIFY(!m_token.isEmpty());
        const QJsonArray feed = m_emulator.call("GET", u"/api/way/all?page=1&type=-1"_s)
                                    .body.toObject()
                                    .value(u"data"_s)
                                    .toArray();
        // The first entry supplies the way for the way page and the complaint page, so an empty
        // feed must stop the test here.
        QVERIFY(!feed.isEmpty());
        m_wayId = feed.first().toObject().value(u"uuid"_s).toString();

        // Installed before Main is built, so that the root finds these settings from its start.
        TestSupport::installRecordingStore(
            {{u"read_rules"_s, u"true"_s}, {u"language_code"_s, u"en"_s}, {u"token"_s, m_token}});
        m_root = std::make_unique<Main>();
        m_root->resize(1280, 720);
        m_root->show();
        LocaleProvider::shared().setLocale(u"en"_s);

        // Findings are gathered and reported together at the end, so one run lists every screen at
        // fault and not just the first.
        QStringList faults;
        auto judge = [&](const QString &place) {
            QWidget *screen = m_root->router()->currentScreen();
            for (const QString &found : inlineLooks(screen))
                faults << place + u": "_s + found;
        };
        auto visit = [&](const QString &location, const std::function<bool(QWidget *)> &isWanted) {
            // The screen is judged even when it did not settle. The findings under that location
            // then belong to whichever screen is current.
            m_root->router()->go(location);
            if (!settle(isWanted))
                faults << location + u": did not settle"_s;
            judge(location);
        };
        // Matches by class name through the meta-object, so the pages need no header here.
        auto inherits = [](const char *name) { return [name](QWidget *w) { return w->inherits(name); }; };
        visit(u"/rules"_s, inherits("RulesWidget"));
        visit(u"/user/login"_s, inherits("Login"));
        visit(u"/register"_s, inherits("Register"));
        visit(u"/user/verify"_s, inherits("VerifyPage"));
        // The class alone is not enough: waiting for wayContent makes sure the filled page is
        // judged and not one still loading.
        visit(Locations::wayPage(m_wayId),
              [](QWidget *w) { return w->inherits("WayPage") && w->findChild<QWidget *>(u"wayContent"_s); });
        visit(u"/no/such/page"_s, [](QWidget *w) { return w->objectName() == u"errorPage"; });
        visit(Locations::placePicker(), inherits("AddMap"));
        visit(Locations::profile(u"-1"_s), inherits("SelectProfile"));
        visit(u"/index"_s, inherits("Index"));
        auto *index = qobject_cast<Index *>(m_root->router()->currentScreen());
        QVERIFY(index);
        // Bounded by ModuleCount, so a module added to Index is visited without a change here. The
        // wait also asks that Index is still the current screen.
        for (int module = 0; module < Index::ModuleCount; ++module) {
            index->select(module);
            if (!settle(
                    [index, module](QWidget *w) { return w == index && index->selectedIndex() == module; }))
                faults << u"module %1: did not settle"_s.arg(module);
            judge(u"module %1"_s.arg(module));
        }
        m_root->router()->pushScreen(new ComplainPage(m_wayId), u"ComplainPage"_s);
        // Fails at once instead of adding to faults, because the pop below would otherwise take
        // away some other screen.
        QVERIFY(settle(inherits("ComplainPage")));
        judge(u"complaint"_s);
        m_root->router()->pop();
        openStaticPage(u"3"_s);
        if (!settle(inherits("StaticPage")))
            faults << u"static page: did not settle"_s;
        judge(u"static page"_s);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }
};

LORVANS_TEST_MAIN(RolesTest)
#include "tst_roles.moc"
