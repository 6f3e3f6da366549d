// The host's share sheet on the desktop: the address read from its start, buttons in the
// application's look, a close button whose icon shows on the dark dialog.

#include "TestMain.h"
#include "TestSupport.h"

#include "facilities/Facilities.h"
#include "facilities/ShareSheet.h"
#include "plugin_registrant.h"
#include "plugins/plugins.h"
#include "theme/Theme.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using TestSupport::waitUntil;

namespace {

const QString sharedLink =
    u"https://lorvans.example/way/get?id=7c9e6679-7425-40de-944b-e07fc1f90ae7&from=a-long-query"_s;

// Colour distance, enough to tell a drawn mark from its ground.
int distance(const QColor &a, const QColor &b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

} // namespace

class ShareSheetTest : public QObject {
    Q_OBJECT

    QWidget m_window;

    QDialog *share() {
        QCoro::waitFor(Facilities::shareSheet().share(sharedLink));
        QDialog *dialog = nullptr;
        waitUntil([&] {
            for (QWidget *w : QApplication::allWidgets())
                if (w->objectName() == u"shareSheet" && w->isVisible())
                    dialog = qobject_cast<QDialog *>(w);
            return dialog;
        });
        return dialog;
    }

private slots:
    void initTestCase() {
        Theme::apply(*qApp);
        TestSupport::registerHostShareSheet();
        m_window.resize(800, 600);
        m_window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_window));
        m_window.activateWindow();
        QVERIFY(waitUntil([&] { return QApplication::activeWindow() == &m_window; }));
    }

    void addressShownFromItsStart() {
        QPointer<QDialog> dialog = share();
        QVERIFY(dialog);
        auto *field = dialog->findChild<QLineEdit *>(u"shareText"_s);
        QVERIFY(field);
        QCOMPARE(field->text(), sharedLink);
        QVERIFY(field->isReadOnly());
        // All of it selected for copying, the cursor (and so the view) at its start.
        QCOMPARE(field->selectedText(), sharedLink);
        QCOMPARE(field->cursorPosition(), 0);
        QVERIFY(field->width() < field->fontMetrics().horizontalAdvance(sharedLink)); // it does not fit
        QVERIFY(field->inputMethodQuery(Qt::ImCursorRectangle).toRect().left() < field->width() / 4);
        dialog->close();
        QVERIFY(waitUntil([&] { return dialog.isNull(); }));
    }

    void buttonsInTheApplicationsLook() {
        QPointer<QDialog> dialog = share();
        QVERIFY(dialog);
        const ThemeData &t = Theme::darkThemeData();
        auto *box = dialog->findChild<QDialogButtonBox *>();
        QVERIFY(box);
        const QList<QAbstractButton *> buttons = box->buttons();
        QCOMPARE(buttons.size(), 3);
        for (QAbstractButton *button : buttons) {
            const QImage shot = button->grab().toImage();
            // A rounded frame in the theme's green, not the platform's grey bevel.
            QVERIFY2(distance(shot.pixelColor(0, shot.height() / 2), t.secondary) < 40,
                     qPrintable(button->text()));
            QVERIFY2(distance(shot.pixelColor(0, 0), t.secondary) >= 40, qPrintable(button->text()));
        }
        // The close button's icon is drawn in a colour that shows on the dialog.
        QPushButton *close = box->button(QDialogButtonBox::Close);
        QVERIFY(close);
        QVERIFY(!close->icon().isNull());
        const QImage icon = close->icon().pixmap(16, 16).toImage();
        const QColor ground = Theme::darkThemeData().surface; // the dark dialog
        int marks = 0;
        for (int y = 0; y < icon.height(); ++y)
            for (int x = 0; x < icon.width(); ++x)
                if (icon.pixelColor(x, y).alpha() > 200 && distance(icon.pixelColor(x, y), ground) > 300)
                    ++marks;
        QVERIFY2(marks > 10, qPrintable(QString::number(marks)));
        QTest::mouseClick(close, Qt::LeftButton);
        QVERIFY(waitUntil([&] { return dialog.isNull(); }));
    }
};

LORVANS_TEST_MAIN(ShareSheetTest)
#include "tst_share_sheet.moc"
