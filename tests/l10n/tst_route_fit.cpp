// The main screens at 200 %, in both languages, against the emulator's demo data: every
// single-line text a label or button shows fits the room it is given (a wider text is cut
// off at the edge), and every picture a label shows is drawn for the device's pixels.

#include "Emulator.h"
#include "ScreenWalk.h"
#include "TestMain.h"
#include "TestSupport.h"

#include "generated/S.h"
#include "main/LocaleProvider.h"
#include "main/Main.h"
#include "main/Router.h"
#include "main/Routes.h"
#include "pages/index/Index.h"
#include "pages/shop/CartPage.h"
#include "pages/shop/PurchasedPage.h"
#include "pages/shop/widgets/CartItemWidget.h"
#include "pages/upload/ChangePage.h"
#include "pages/upload/UploadPage.h"
#include "theme/IconLabel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>
#include <functional>

using namespace Qt::StringLiterals;
using TestSupport::waitUntil;

namespace {
namespace LORVANS_UNITY_ID {

QString fitNameOf(const QWidget *w) {
    QString path = QString::fromLatin1(w->metaObject()->className()) + u'#' + w->objectName();
    for (const QWidget *p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget()) {
        if (!p->objectName().isEmpty()) {
            path += u" in "_s + p->objectName();
            break;
        }
    }
    return path;
}

QString fitPlainText(const QLabel *label) {
    const QString text = label->text();
    if (label->textFormat() == Qt::RichText ||
        (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
        QTextDocument doc;
        doc.setHtml(text);
        return doc.toPlainText();
    }
    return text;
}

// The widest line and the height of the lines, in the widget's font.
QSize fitTextExtent(const QWidget *w, const QString &text) {
    const QFontMetrics fm(w->font());
    int width = 0;
    const QStringList lines = text.split(u'\n');
    for (const QString &line : lines)
        width = std::max(width, fm.horizontalAdvance(line));
    return {width, fm.height() * int(lines.size())};
}

// What is wrong with the visible widgets of the windows now, each with where it was found.
QStringList fitFaults(const QString &place) {
    QStringList faults;
    int judged = 0;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        QList<QWidget *> widgets = top->findChildren<QWidget *>();
        widgets.prepend(top);
        for (QWidget *w : std::as_const(widgets)) {
            if (!w->isVisible() || w->width() <= 0 || w->height() <= 0)
                continue;
            const qreal dpr = w->devicePixelRatioF();
            // An icon label draws its picture for the screen it is on when it paints.
            if (qobject_cast<IconLabel *>(w))
                continue;
            if (auto *label = qobject_cast<QLabel *>(w); label && !label->pixmap().isNull()) {
                // A plain pixmap has the pixels it was made with: fewer than the screen's blur.
                const QPixmap pm = label->pixmap();
                if (pm.width() < int(pm.deviceIndependentSize().width() * dpr) - 1 ||
                    pm.devicePixelRatio() < dpr - 0.01)
                    faults << u"%1: %2: picture at ratio %3 on a screen of %4"_s.arg(
                        place, fitNameOf(w), QString::number(pm.devicePixelRatio()), QString::number(dpr));
                continue;
            }
            if (auto *label = qobject_cast<QLabel *>(w)) {
                const QString text = fitPlainText(label).trimmed();
                if (text.isEmpty() || label->wordWrap())
                    continue;
                ++judged;
                const QSize need = fitTextExtent(label, text);
                const int margin = label->margin() * 2 + std::max(0, label->indent());
                const QRect room = label->contentsRect();
                if (need.width() > room.width() - margin + 1)
                    faults << u"%1: %2: \"%3\" needs %4 px, has %5"_s.arg(place, fitNameOf(w), text)
                                  .arg(need.width())
                                  .arg(room.width() - margin);
                else if (need.height() > room.height() + 1)
                    faults << u"%1: %2: \"%3\" needs %4 px of height, has %5"_s.arg(place, fitNameOf(w), text)
                                  .arg(need.height())
                                  .arg(room.height());
            } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
                const QString text = button->text().remove(u'&').trimmed();
                if (text.isEmpty())
                    continue;
                // Painted buttons of their own wrap their text; a style's button does not.
                const bool wraps =
                    !qobject_cast<QPushButton *>(button) && !qobject_cast<QToolButton *>(button);
                ++judged;
                const QSize need = fitTextExtent(button, text);
                if (!wraps && need.width() > button->contentsRect().width())
                    faults << u"%1: %2: \"%3\" needs %4 px, has %5"_s.arg(place, fitNameOf(w), text)
                                  .arg(need.width())
                                  .arg(button->contentsRect().width());
                else if (need.height() > button->height())
                    faults << u"%1: %2: \"%3\" needs %4 px of height, has %5"_s.arg(place, fitNameOf(w), text)
                                  .arg(need.height())
                                  .arg(button->height());
            }
        }
    }
    // A screen that shows no text at all never came up.
    if (judged == 0)
        faults << u"%1: no text shown"_s.arg(place);
    if (qEnvironmentVariableIsSet("LORVANS_FIT_VERBOSE"))
        qInfo("%s: %d texts", qPrintable(place), judged);
    return faults;
}

} // namespace LORVANS_UNITY_ID
} // namespace

class RouteFitTest : public ScreenWalk {
    Q_OBJECT

    void judge(const QString &place) override { m_faults << LORVANS_UNITY_ID::fitFaults(place); }

    void walkMainScreens(bool signedIn) {
        if (!signedIn) {
            visit(u"/rules"_s, [](QWidget *w) { return w->inherits("RulesWidget"); });
            visit(u"/user/login"_s, [](QWidget *w) { return w->inherits("Login"); });
        }
        visit(u"/index"_s, [](QWidget *w) { return qobject_cast<Index *>(w) != nullptr; });
        auto *index = qobject_cast<Index *>(m_root->router()->currentScreen());
        QVERIFY(index);
        // The feed, bookmarks, the map, search, and the profile menu (or sign-in).
        for (int module = 0; module < Index::ModuleCount; ++module) {
            index->select(module);
            if (!settle(
                    [index, module](QWidget *w) { return w == index && index->selectedIndex() == module; }))
                m_faults << u"module %1: did not settle"_s.arg(module);
            judge(u"module %1"_s.arg(module));
        }
        index->select(0);
        QVERIFY(settle([](QWidget *w) { return qobject_cast<Index *>(w) != nullptr; }));
        visit(Locations::wayPage(m_wayId),
              [](QWidget *w) { return w->inherits("WayPage") && w->findChild<QWidget *>(u"wayContent"_s); });
        if (signedIn) {
            visit(Locations::wayPage(m_ownWayId), [](QWidget *w) {
                return w->inherits("WayPage") && w->findChild<QWidget *>(u"wayContent"_s);
            });
            push(new UploadPage, u"UploadPage"_s);
            push(new ChangePage(m_ownWayId), u"ChangePage"_s);
            auto *cart = new CartPage;
            QPointer<CartPage> shown(cart);
            push(cart, u"CartPage"_s, [shown] { return shown && shown->findChild<CartItemWidget *>(); });
            push(new PurchasedPage, u"PurchasedPage"_s);
        }
    }

public:
    RouteFitTest()
        : ScreenWalk(u"en"_s) {}

    // Before the application exists: the whole run at 200 %.
    static void initMain() { qputenv("QT_SCALE_FACTOR", "2"); }

private slots:
    void initTestCase() {
        ScreenTest::initTestCase();
        QCOMPARE(qApp->devicePixelRatio(), 2.0);
        findWays(false);
    }

    void cleanup() {
        m_root.reset();
        ScreenTest::cleanup();
    }

    // The judge itself, on a window made to fail it: a cut text, a cut button, a picture of
    // too few pixels; and the same window with room and a picture at the ratio passes.
    void judgeFindsWhatIsCut() {
        QWidget window;
        auto *cut = new QLabel(u"Proceed to payment"_s, &window);
        cut->setGeometry(0, 0, 40, 30);
        auto *button = new QPushButton(u"Forgot password?"_s, &window);
        button->setGeometry(0, 40, 30, 30);
        auto *picture = new QLabel(&window);
        QPixmap low(24, 24);
        low.fill(Qt::red);
        picture->setPixmap(low);
        picture->setGeometry(0, 80, 24, 24);
        window.resize(300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QStringList faults = LORVANS_UNITY_ID::fitFaults(u"fixture"_s);
        QCOMPARE(faults.size(), 3);
        QVERIFY2(faults.at(0).contains(u"Proceed to payment"), qPrintable(faults.join(u'\n')));
        QVERIFY2(faults.at(1).contains(u"Forgot password?"), qPrintable(faults.join(u'\n')));
        QVERIFY2(faults.at(2).contains(u"ratio 1 on a screen of 2"), qPrintable(faults.join(u'\n')));

        cut->setGeometry(0, 0, cut->sizeHint().width(), 30);
        button->setGeometry(0, 40, button->sizeHint().width(), 30);
        QPixmap sharp(48, 48);
        sharp.fill(Qt::red);
        sharp.setDevicePixelRatio(2);
        picture->setPixmap(sharp);
        QVERIFY2(LORVANS_UNITY_ID::fitFaults(u"fixture"_s).isEmpty(),
                 qPrintable(LORVANS_UNITY_ID::fitFaults(u"fixture"_s).join(u'\n')));
    }

    void mainScreensFitAt200Percent_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QSize>("size");
        QTest::newRow("en, signed out") << u"en"_s << false << QSize(1280, 720);
        QTest::newRow("en, signed in") << u"en"_s << true << QSize(1280, 720);
        QTest::newRow("ru, signed out") << u"ru"_s << false << QSize(1280, 720);
        QTest::newRow("ru, signed in") << u"ru"_s << true << QSize(1280, 720);
        // What a 1600x1000 screen at 150 % leaves a window, and the compact rail below 840.
        QTest::newRow("ru, signed in, small window") << u"ru"_s << true << QSize(800, 620);
    }
    void mainScreensFitAt200Percent() {
        QFETCH(QString, language);
        QFETCH(bool, signedIn);
        QFETCH(QSize, size);
        m_faults.clear();
        startApp(language, signedIn, size);
        walkMainScreens(signedIn);
        QVERIFY2(m_faults.isEmpty(), qPrintable(m_faults.join(u'\n')));
    }
};

LORVANS_TEST_MAIN(RouteFitTest)
#include "tst_route_fit.moc"
