// A word-wrapped label that remembers its heights per width: it must answer what QLabel itself
// answers, also after its text, font, margins or format change, for plain and rich text.

#include "TestMain.h"

#include "theme/HeightCachedLabel.h"

#include <QFont>
#include <QLabel>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
namespace LORVANS_UNITY_ID {

const QList<int> kWidths{60, 120, 200, 120, 60, 480, 33, 200, 1000, 120};

// The label's height at each width, asked in the order layouts ask (repeats included).
QList<int> heights(const QLabel &label) {
    QList<int> out;
    for (int w : kWidths)
        out << label.heightForWidth(w);
    return out;
}

// A QLabel set up like `cached`, to compare with.
void copyInto(const HeightCachedLabel &cached, QLabel &plain) {
    plain.setWordWrap(cached.wordWrap());
    plain.setTextFormat(cached.textFormat());
    plain.setAlignment(cached.alignment());
    plain.setMargin(cached.margin());
    plain.setIndent(cached.indent());
    plain.setContentsMargins(cached.contentsMargins());
    plain.setFont(cached.font());
    plain.setText(cached.text());
}

} // namespace LORVANS_UNITY_ID
} // namespace
using namespace LORVANS_UNITY_ID;

class HeightCachedLabelTest : public QObject {
    Q_OBJECT
private slots:
    void answersAsQLabel_data() {
        QTest::addColumn<Qt::TextFormat>("format");
        QTest::addColumn<QString>("text");
        const QString words = u"I agree with the terms of use of the service and the rules of publishing"_s;
        QTest::newRow("plain") << Qt::PlainText << words;
        QTest::newRow("rich with a link")
            << Qt::RichText
            << (u"I agree with <a href=\"#\" style=\"color:#88f;\">the licence agreement</a>"_s);
        QTest::newRow("one long word") << Qt::PlainText << u"Supercalifragilisticexpialidocious"_s;
        QTest::newRow("empty") << Qt::PlainText << QString();
    }
    void answersAsQLabel() {
        QFETCH(Qt::TextFormat, format);
        QFETCH(QString, text);
        HeightCachedLabel cached;
        cached.setTextFormat(format);
        cached.setText(text);
        QVERIFY(cached.wordWrap());
        QLabel plain;
        copyInto(cached, plain);
        const QList<int> expected = heights(plain);
        QCOMPARE(heights(cached), expected);
        QCOMPARE(heights(cached), expected); // all from what it remembered
        // Words wrap: narrow, the text takes more lines than wide.
        if (text.contains(u' '))
            QVERIFY(expected.first() > expected.at(kWidths.indexOf(1000)));

        // Whatever the height depends on changes it, and the label follows.
        const auto changes = QList<std::function<void(QLabel &)>>{
            [](QLabel &l) { l.setText(l.text() + u" and the privacy policy, all of it"_s); },
            [](QLabel &l) {
                QFont f = l.font();
                f.setPixelSize(30);
                l.setFont(f);
            },
            [](QLabel &l) { l.setMargin(12); },
            [](QLabel &l) { l.setIndent(40); },
            [](QLabel &l) { l.setContentsMargins(25, 3, 30, 3); },
            [](QLabel &l) { l.setWordWrap(false); },
        };
        for (int i = 0; i < changes.size(); ++i) {
            changes[i](cached);
            changes[i](plain);
            QCOMPARE(heights(cached), heights(plain));
        }
    }

    void styleSheetFontChangesTheHeights() {
        // A style sheet sets the font when the label is polished, not through setFont().
        HeightCachedLabel cached;
        cached.setText(u"I agree with the terms of use of the service and the rules of publishing"_s);
        const QList<int> before = heights(cached);
        cached.setStyleSheet(u"font-size: 40px;"_s);
        cached.ensurePolished();
        QLabel plain;
        copyInto(cached, plain);
        plain.setStyleSheet(u"font-size: 40px;"_s);
        plain.ensurePolished();
        QCOMPARE(heights(cached), heights(plain));
        QVERIFY(heights(cached) != before);
    }
};

LORVANS_TEST_MAIN(HeightCachedLabelTest)
#include "tst_height_cached_label.moc"
