// The channel filter buttons: labels, actions, equal shares of a row, rounded outer corners.

#include "TestMain.h"
#include "pages/common/ChannelFilterButton.h"

#include <QHBoxLayout>
#include <QTest>

using namespace Qt::StringLiterals;

// Lays the three filter buttons side by side in a 600 by 44 row and checks their widths, their
// actions and their painted corners. Each action appends its own word to one shared list, so a
// single comparison at the end shows both which actions ran and in what order, two by mouse and
// one by the space bar.
class ChannelFilterTest : public QObject {
    Q_OBJECT

private slots:
    void rowOfThree() {
        QStringList ran;
        QWidget row;
        auto *layout = new QHBoxLayout(&row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto *left = new Channel_Post_Left_Filter_Btn(u"All"_s, [&] { ran << u"left"_s; });
        auto *middle = new Channel_Post_Filter_Btn([&] { ran << u"middle"_s; });
        auto *right = new Channel_Post_Right_Filter_Btn(u"On sale"_s, [&] { ran << u"right"_s; });
        for (QWidget *b :
             {static_cast<QWidget *>(left), static_cast<QWidget *>(middle), static_cast<QWidget *>(right)})
            layout->addWidget(b);
        row.resize(600, 44);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        QCOMPARE(middle->text(), u"Preview"_s);
        // With margins and spacing at zero, 600 split among three buttons is exactly 200 each. The
        // pixel positions sampled further down rest on the same numbers: 198 is still in the left
        // button and 201 already in the middle one.
        QCOMPARE(left->width(), 200);
        QCOMPARE(middle->width(), 200);
        QCOMPARE(right->width(), 200);
        QTest::mouseClick(right, Qt::LeftButton);
        QTest::mouseClick(left, Qt::LeftButton);
        middle->setFocus();
        QTest::keyClick(middle, Qt::Key_Space);
        QCOMPARE(ran, (QStringList{u"right"_s, u"left"_s, u"middle"_s}));

        // Outer corners are rounded, inner ones square.
        const QImage shot = row.grab().toImage();
        const QColor background = row.palette().color(QPalette::Window);
        QCOMPARE(shot.pixelColor(1, 1), background);    // left's outer corner
        QVERIFY(shot.pixelColor(198, 1) != background); // left's inner corner
        QVERIFY(shot.pixelColor(201, 1) != background); // middle is square
        QCOMPARE(shot.pixelColor(598, 42), background); // right's outer corner
    }
};

LORVANS_TEST_MAIN(ChannelFilterTest)
#include "tst_channel_filter.moc"
