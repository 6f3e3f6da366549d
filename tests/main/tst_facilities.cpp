// Which addresses the URL launchers hand to the desktop.

#include "TestMain.h"
#include "facilities/UrlLauncher.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Table-driven check of isLaunchableUrl: each row's text is parsed into a QUrl and the verdict
// compared with the row's flag, so another address shape needs just another row.
class FacilitiesTest : public QObject {
    Q_OBJECT
private slots:
    void launchableUrls_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("launchable");
        QTest::newRow("https") << u"https://pay.example.test/p/1"_s << true;
        // QUrl lower-cases the scheme as it parses, so HTTP reaches the check as http.
        QTest::newRow("http upper-case scheme") << u"HTTP://example.test/"_s << true;
        QTest::newRow("mailto") << u"mailto:support@example.test"_s << true;
        QTest::newRow("file") << u"file:///etc/passwd"_s << false;
        QTest::newRow("custom scheme") << u"ms-settings:privacy"_s << false;
        QTest::newRow("javascript") << u"javascript:alert(1)"_s << false;
        // An accepted scheme is not enough: the third slash leaves the host empty and /path as the
        // path.
        QTest::newRow("https without host") << u"https:///path"_s << false;
        QTest::newRow("relative") << u"/way/get?id=1"_s << false;
        QTest::newRow("empty") << QString() << false;
    }
    void launchableUrls() {
        QFETCH(QString, url);
        QFETCH(bool, launchable);
        QCOMPARE(isLaunchableUrl(QUrl(url)), launchable);
    }
};

LORVANS_TEST_GUILESS_MAIN(FacilitiesTest)
#include "tst_facilities.moc"
