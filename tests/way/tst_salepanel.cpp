// The sale panel's shadow is made once per size, not on every paint (its shadow falls on the
// player, which repaints at the video's rate): it must look as Qt's drop shadow effect with
// the same settings, over what lies above the panel, as the panel's content changes and
// when it is resized.

#include "TestMain.h"

#include "generated/S.h"
#include "pages/way/widgets/SalePanel.h"
#include "theme/Theme.h"

#include <QGraphicsDropShadowEffect>
#include <QLinearGradient>
#include <QPainter>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// What lies above the panel: a gradient, so the shadow over it shows.
class Backdrop final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        QLinearGradient gradient(0, 0, width(), height());
        gradient.setColorAt(0, QColor(230, 200, 90));
        gradient.setColorAt(1, QColor(40, 120, 220));
        p.fillRect(rect(), gradient);
    }
};

int largestDifference(const QImage &a, const QImage &b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

} // namespace

class SalePanelTest : public QObject {
    Q_OBJECT

    std::unique_ptr<Backdrop> m_window;
    SalePanel *m_panel = nullptr;

    struct Painted {
        QImage kept, qt, none;
    };
    // The window as painted with the panel's own shadow, then with Qt's effect of the same
    // settings in its place, then with no shadow at all.
    Painted paintedThreeWays() {
        const QImage kept = m_window->grab().toImage();
        auto *own = qobject_cast<QGraphicsDropShadowEffect *>(m_panel->graphicsEffect());
        if (!own)
            return {};
        auto *qt = new QGraphicsDropShadowEffect;
        qt->setBlurRadius(own->blurRadius());
        qt->setOffset(own->offset());
        qt->setColor(own->color());
        m_panel->setGraphicsEffect(qt);
        const QImage byQt = m_window->grab().toImage();
        m_panel->setGraphicsEffect(nullptr);
        return {kept, byQt, m_window->grab().toImage()};
    }

private slots:
    void initTestCase() {
        S::load(QStringLiteral("en"));
        Theme::apply(*qApp); // the panel's background and rounded corners come from the style sheet
    }
    void init() {
        m_window = std::make_unique<Backdrop>();
        m_window->resize(700, 400);
        m_panel =
            new SalePanel({false, QStringLiteral("12:30"), QStringLiteral("1 500 ₽")}, m_window.get());
        m_panel->setGeometry(0, 250, 700, 150);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup() { m_window.reset(); }

    void looksAsQtsShadow_data() {
        QTest::addColumn<int>("cart");
        QTest::addColumn<int>("width"); // 0: as it is
        QTest::newRow("as built") << -1 << 0;
        QTest::newRow("in the cart") << int(SalePanel::Cart::InCart) << 0;
        QTest::newRow("waiting for the cart") << int(SalePanel::Cart::Waiting) << 0;
        QTest::newRow("resized") << -1 << 520;
        QTest::newRow("content changed, then resized") << int(SalePanel::Cart::NotInCart) << 610;
    }
    void looksAsQtsShadow() {
        QFETCH(int, cart);
        QFETCH(int, width);
        // Painted once at the first size, so a change afterwards meets a shadow already made.
        const QImage first = m_window->grab().toImage();
        QVERIFY(!first.isNull());
        if (cart >= 0)
            m_panel->setCart(SalePanel::Cart(cart));
        if (width > 0)
            m_panel->setGeometry(0, 250, width, 150);
        const auto [kept, qt, none] = paintedThreeWays();
        QVERIFY(!kept.isNull());
        QCOMPARE(kept.size(), qt.size());
        const int difference = largestDifference(kept, qt);
        QVERIFY2(difference <= 2, qPrintable(QStringLiteral("%1 levels apart").arg(difference)));
        // The shadow is there: just above the panel the backdrop is darker than without it.
        const QColor shaded = kept.pixelColor(300, 246);
        const QColor open = none.pixelColor(300, 246);
        QVERIFY2(shaded.lightness() + 10 < open.lightness(),
                 qPrintable(QStringLiteral("%1 against %2").arg(shaded.lightness()).arg(open.lightness())));
    }
};

LORVANS_TEST_MAIN(SalePanelTest)
#include "tst_salepanel.moc"
