// Icons on two screens of different density (100 % and 200 %) and at the fractional ratios
// of 125 % and 150 %: every picture has the device's pixels, drawn for it rather than
// scaled from another size.

#include "TestMain.h"
#include "TestSupport.h"

#include "theme/IconLabel.h"
#include "theme/Icons.h"
#include "theme/Theme.h"

#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {
namespace LORVANS_UNITY_ID {

QImage ratioImage(const QPixmap &pixmap) {
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// What a grab of `widget` shows when it paints `picture` at its top-left corner: the window's
// background under the picture's own pixels, one to one.
QImage overBackground(const QWidget *widget, const QImage &picture) {
    QImage out(picture.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(widget->palette().window().color());
    QPainter p(&out);
    p.drawImage(0, 0, picture);
    return out;
}

// Pixels with any ink: a blank picture would pass a comparison with another blank one.
int inkedPixels(const QImage &image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0;
    return count;
}

} // namespace LORVANS_UNITY_ID
} // namespace

class IconRatioTest : public QObject {
    Q_OBJECT

    QScreen *screenOfRatio(qreal ratio) {
        for (QScreen *s : QGuiApplication::screens())
            if (qFuzzyCompare(s->devicePixelRatio(), ratio))
                return s;
        return nullptr;
    }

public:
    static void initMain() { TestSupport::useOffscreenScreens({1.0, 2.0}); }

private slots:
    void initTestCase() {
        if (Icons::fontFamily().isEmpty())
            QSKIP("the Material Icons font is not installed");
        QVERIFY(screenOfRatio(1.0));
        QVERIFY(screenOfRatio(2.0));
        // Pictures made while no window exists take this ratio, the largest of the screens.
        QCOMPARE(qApp->devicePixelRatio(), 2.0);
    }

    // A label built before it is shown (as every screen builds its own) and then shown on
    // either screen has exactly the icon drawn for that screen's pixels.
    void iconLabelDrawsForItsScreen_data() {
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("100 % beside a 200 % screen") << 1.0;
        QTest::newRow("200 %") << 2.0;
    }
    void iconLabelDrawsForItsScreen() {
        QFETCH(qreal, ratio);
        const QColor colour = Theme::darkThemeData().onSurface;
        QWidget window;
        auto *label = new IconLabel(u"menu_open"_s, colour, 24, &window);
        label->setGeometry(0, 0, 24, 24);
        window.resize(100, 100);
        window.setScreen(screenOfRatio(ratio));
        window.move(window.screen()->geometry().topLeft() + QPoint(20, 20));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(label->devicePixelRatioF(), ratio);

        const QPixmap shown = label->grab();
        QCOMPARE(shown.devicePixelRatio(), ratio);
        QCOMPARE(shown.size(), QSize(24, 24) * ratio);
        QImage drawn = LORVANS_UNITY_ID::ratioImage(Icons::pixmap(u"menu_open"_s, colour, 24, ratio));
        QVERIFY(LORVANS_UNITY_ID::inkedPixels(drawn) > 20);
        drawn.setDevicePixelRatio(1);
        QImage actual = LORVANS_UNITY_ID::ratioImage(shown);
        actual.setDevicePixelRatio(1);
        QCOMPARE(actual, LORVANS_UNITY_ID::overBackground(label, drawn));
    }

    // A picture of its own (the rules screen's logo) follows the screen the same way.
    void imageLabelHasTheScreensPixels_data() {
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("100 %") << 1.0;
        QTest::newRow("200 %") << 2.0;
    }
    void imageLabelHasTheScreensPixels() {
        QFETCH(qreal, ratio);
        QImage source(112, 112, QImage::Format_ARGB32_Premultiplied);
        source.fill(Qt::transparent);
        {
            QPainter p(&source);
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(Qt::green);
            p.drawEllipse(QRectF(8, 8, 96, 96));
        }
        QWidget window;
        auto *label = new IconLabel(source, QSize(56, 56), &window);
        label->setGeometry(0, 0, 56, 56);
        window.resize(100, 100);
        window.setScreen(screenOfRatio(ratio));
        window.move(window.screen()->geometry().topLeft() + QPoint(20, 20));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QPixmap shown = label->grab();
        QCOMPARE(shown.size(), QSize(56, 56) * ratio);
        const QImage scaled =
            source.scaled(QSize(56, 56) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QImage actual = LORVANS_UNITY_ID::ratioImage(shown);
        actual.setDevicePixelRatio(1);
        QCOMPARE(actual, LORVANS_UNITY_ID::overBackground(label, scaled));
    }

    // Button icons: drawn afresh for the size and ratio asked for, so 125 % and 150 % get
    // the glyph at their own pixels instead of the 2x picture scaled down.
    void buttonIconIsDrawnAtTheRatio_data() {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<int>("size");
        QTest::newRow("100 %") << 1.0 << 24;
        QTest::newRow("125 %") << 1.25 << 24;
        QTest::newRow("150 %") << 1.5 << 22;
        QTest::newRow("200 %") << 2.0 << 40;
    }
    void buttonIconIsDrawnAtTheRatio() {
        QFETCH(qreal, ratio);
        QFETCH(int, size);
        const QIcon icon = Icons::icon(u"close"_s, Qt::white, size);
        const QPixmap pm = icon.pixmap(QSize(size, size), ratio);
        QCOMPARE(pm.devicePixelRatio(), ratio);
        QCOMPARE(pm.size(), (QSizeF(size, size) * ratio).toSize());
        const QImage direct = LORVANS_UNITY_ID::ratioImage(Icons::pixmap(u"close"_s, Qt::white, size, ratio));
        QVERIFY(LORVANS_UNITY_ID::inkedPixels(direct) > size);
        QCOMPARE(LORVANS_UNITY_ID::ratioImage(pm), direct);
    }

    // A tool button on the 200 % screen paints its icon with the screen's pixels.
    void toolButtonOnTheDenseScreen() {
        QWidget window;
        auto *button = new QToolButton(&window);
        button->setStyleSheet(u"border: none; background: transparent; padding: 0;"_s);
        button->setIcon(Icons::icon(u"close"_s, Qt::white, 24));
        button->setIconSize(QSize(24, 24));
        button->setGeometry(0, 0, 24, 24);
        window.setScreen(screenOfRatio(2.0));
        window.move(window.screen()->geometry().topLeft() + QPoint(20, 20));
        window.resize(60, 60);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage shown = LORVANS_UNITY_ID::ratioImage(button->grab());
        QCOMPARE(shown.size(), QSize(48, 48));
        const QImage direct = LORVANS_UNITY_ID::ratioImage(Icons::pixmap(u"close"_s, Qt::white, 24, 2.0));
        QCOMPARE(shown, direct);
    }
};

LORVANS_TEST_MAIN(IconRatioTest)
#include "tst_icon_ratio.moc"
