// The glass panel: blurs what lies behind it, tints it, rounds its own corners.

#include "TestMain.h"
#include "pages/common/GlassWidget.h"
#include "theme/Theme.h"

#include <QLabel>
#include <QPainter>
#include <QTest>

namespace {

// Left half red, right half blue.
class Split : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(QRect(0, 0, width() / 2, height()), Qt::red);
        p.fillRect(QRect(width() / 2, 0, width() - width() / 2, height()), Qt::blue);
    }
};

} // namespace

class GlassTest : public QObject {
    Q_OBJECT

private slots:
    void blursAndTintsWhatIsBehind_data() {
        QTest::addColumn<bool>("sibling");
        QTest::newRow("the parent paints the picture") << false;
        QTest::newRow("a sibling below paints it (a map under a panel)") << true;
    }
    void blursAndTintsWhatIsBehind() {
        QFETCH(bool, sibling);
        QWidget container;
        Split parentSplit;
        QWidget *host = &parentSplit;
        if (sibling) {
            container.setAutoFillBackground(true);
            container.setPalette(QPalette(Qt::black));
            auto *below = new Split;
            below->setParent(&container);
            below->setGeometry(0, 0, 200, 100);
            host = &container;
        }
        QWidget &back = *host;
        back.resize(200, 100);
        auto *glass = new GlassWidget({20, 20, 0, 0}, new QLabel, &back);
        glass->setGeometry(50, 20, 100, 60);
        back.show();
        QVERIFY(QTest::qWaitForWindowExposed(&back));
        const QImage shot = back.grab().toImage();
        const QColor tint = Theme::darkThemeData().onSecondary;
        // Far from the edge: red under a half tint, not pure red.
        const QColor inside = shot.pixelColor(60, 50);
        QVERIFY(inside.red() > inside.blue());
        QVERIFY(inside.red() < 255);
        QCOMPARE(inside.red(), (255 + tint.red()) / 2);
        // At the red/blue edge the blur mixes both.
        const QColor edge = shot.pixelColor(100, 50);
        QVERIFY2(edge.red() > 60 && edge.blue() > 60, qPrintable(edge.name()));
        // Outside the panel nothing changes.
        QCOMPARE(shot.pixelColor(10, 50), QColor(Qt::red));
        // The rounded top-left corner leaves the background as it was; the square
        // bottom-left corner does not.
        QCOMPARE(shot.pixelColor(51, 21), QColor(Qt::red));
        QVERIFY(shot.pixelColor(51, 78) != QColor(Qt::red));
    }

    void blurredCopyIsSmallAndSoft() {
        QImage image(400, 200, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter(&image).fillRect(200, 0, 200, 200, Qt::white);
        const QImage blurred = GlassWidget::blurred(image, 6, 1.0);
        QVERIFY(blurred.width() < image.width());
        // Drawn back at full size, the hard edge became a ramp.
        const QImage drawn = blurred.scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const int mid = qGray(drawn.pixel(200, 100));
        QVERIFY2(mid > 40 && mid < 215, qPrintable(QString::number(mid)));
        QCOMPARE(qGray(drawn.pixel(20, 100)), 0);
        QCOMPARE(qGray(drawn.pixel(380, 100)), 255);
        QVERIFY(GlassWidget::blurred(QImage(), 6).isNull());
    }
};

LORVANS_TEST_MAIN(GlassTest)
#include "tst_glass.moc"
