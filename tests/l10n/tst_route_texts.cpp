// Every screen in the language the user chose: each route of the table and each screen
// the routes push, against the emulator's demo data (so the screens are filled), signed
// out and signed in. In English no visible text may hold Cyrillic; in Russian no visible
// text may be an English text of the tables whose Russian text differs. What the server
// sent is data, not interface: the strings of the server's answers to the requests each
// screen made are taken out of what it shows before it is judged.

#include "ApiFixture.h"
#include "Emulator.h"
#include "ScreenWalk.h"
#include "TestMain.h"
#include "TestSupport.h"

#include "generated/S.h"
#include "main/LocaleProvider.h"
#include "main/Main.h"
#include "main/Router.h"
#include "main/Routes.h"
#include "pages/account/ForgotPassword.h"
#include "pages/account/UpdatePassword.h"
#include "pages/common/LorvanListModel.h"
#include "pages/common/PostButton.h"
#include "pages/common/StaticPages.h"
#include "pages/home/HomeFilterDialog.h"
#include "pages/home/HomeModule.h"
#include "pages/home/HomeModuleState.h"
#include "pages/index/Index.h"
#include "pages/map/MapModule.h"
#include "pages/moderation/ComplainPage.h"
#include "pages/moderation/HiddenDataPage.h"
#include "pages/profile/ChangeProfilePage.h"
#include "pages/profile/InfoPage.h"
#include "pages/profile/Settings.h"
#include "pages/projects/AddProjectPage.h"
#include "pages/search/SearchModule.h"
#include "plugin_registrant.h"
#include "plugins/plugins.h"
#include "theme/SnackBar.h"
#include "theme/Spinner.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <functional>

using namespace Qt::StringLiterals;
using TestSupport::waitUntil;

namespace {

// One text a user sees, and where.
struct Shown {
    QString text;
    QString where;
};

// Markup is reduced to the text the user reads, since tags around a label would keep it from
// equalling an entry of the message tables. AutoText follows the same guess that QLabel makes when
// it picks a format.
QString plain(const QString &text, Qt::TextFormat format) {
    if (format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text))) {
        QTextDocument doc;
        doc.setHtml(text);
        return doc.toPlainText();
    }
    return text;
}

// Gives "Class#objectName", or "Class#" for an unnamed object. judge() matches the prefix
// "QPushButton#lang" against this form, so a change to the format also changes which texts are
// exempt.
QString nameOf(const QObject *o) {
    return QString::fromLatin1(o->metaObject()->className()) + u'#' + o->objectName();
}

// Every text of the visible widgets under the top-level windows: labels, buttons,
// fields and their placeholders, tool tips, window titles, combo box items, and the
// texts the way tiles paint (through the delegate, from the model's records).
QList<Shown> visibleTexts() {
    QList<Shown> out;
    // Blank texts are dropped here, so the callers below can pass on an empty tool tip or title
    // without a check. The text itself is kept untrimmed.
    auto add = [&out](const QString &text, const QObject *o, const char *what) {
        if (!text.trimmed().isEmpty())
            out.append({text, nameOf(o) + u' ' + QLatin1String(what)});
    };
    // All top-level windows are read, not just the main one, so that open dialogs such as the home
    // filter and the share sheet are judged too. A dialog with a visible parent window can be met
    // twice, as a window and as a child, which at worst repeats a fault.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        add(top->windowTitle(), top, "window title");
        QList<QWidget *> widgets = top->findChildren<QWidget *>();
        // findChildren() leaves out the object it is called on, so the window itself is added by
        // hand.
        widgets.prepend(top);
        for (QWidget *w : std::as_const(widgets)) {
            // isVisible() is false as soon as one ancestor is hidden, so pages that are kept alive
            // but not shown add nothing.
            if (!w->isVisible())
                continue;
            add(w->toolTip(), w, "tool tip");
            if (auto *label = qobject_cast<QLabel *>(w))
                add(plain(label->text(), label->textFormat()), w, "text");
            else if (auto *button = qobject_cast<QAbstractButton *>(w))
                add(button->text(), w, "text");
            else if (auto *line = qobject_cast<QLineEdit *>(w)) {
                add(line->text(), w, "text");
                add(line->placeholderText(), w, "placeholder");
            } else if (auto *edit = qobject_cast<QTextEdit *>(w)) {
                add(edit->placeholderText(), w, "placeholder");
                add(edit->toPlainText(), w, "text");
            } else if (auto *edit = qobject_cast<QPlainTextEdit *>(w)) {
                add(edit->placeholderText(), w, "placeholder");
                add(edit->toPlainText(), w, "text");
            } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
                // Every item counts, not just the current one, because the user sees the others on
                // opening the list.
                for (int i = 0; i < combo->count(); ++i)
                    add(combo->itemText(i), w, "item");
            } else if (auto *view = qobject_cast<QAbstractItemView *>(w)) {
                // Tiles are painted and have no child widgets to read, so their texts must come
                // from the delegate. Views with another delegate, or without a model, are passed
                // over.
                auto *tile = qobject_cast<PostButton *>(view->itemDelegate());
                if (!tile || !view->model())
                    continue;
                // This covers all rows the model holds, including those scrolled out of sight.
                for (int row = 0; row < view->model()->rowCount(); ++row) {
                    const auto way = view->model()
                                         ->index(row, 0)
                                         .data(LorvanListModel::RecordRole)
                                         .value<ShortLorvanModel>();
                    for (const QString &text : tile->paintedTexts(way))
                        add(text, w, "tile");
                }
            }
        }
    }
    return out;
}

// Every string in a JSON value, keys included, and every number as written.
void collectStrings(const QJsonValue &value, QSet<QString> &out) {
    if (value.isString()) {
        const QString text = value.toString();
        out.insert(text);
        // A page's HTML is shown as the text it reads as.
        if (text.contains(u'<')) {
            // The lines go in one by one because a widget may show only some of them or break them
            // differently. For "<p>Hi</p><p>There</p>" the set gets the raw string, "Hi" and
            // "There".
            QTextDocument doc;
            doc.setHtml(text);
            for (const QString &line : doc.toPlainText().split(u'\n'))
                out.insert(line.trimmed());
        }
    } else if (value.isDouble()) {
        out.insert(QString::number(value.toDouble(), 'g', 17));
    } else if (value.isArray()) {
        for (const QJsonValue &v : value.toArray())
            collectStrings(v, out);
    } else if (value.isObject()) {
        const QJsonObject o = value.toObject();
        for (auto it = o.begin(); it != o.end(); ++it) {
            out.insert(it.key());
            collectStrings(it.value(), out);
        }
    }
}

// A text with every server string taken out (the longest first, so a name that holds a
// shorter one goes whole).
QString withoutServerData(QString text, const QStringList &longestFirst) {
    for (const QString &s : longestFirst) {
        // A single letter stays in, since removing it would tear holes into ordinary words; a
        // single digit or sign is removed. An empty string meets neither condition. The match is
        // replaced by a space so that the words on both sides do not run together: "Moscow 5 km"
        // without "Moscow" and "5" leaves "km" after some spaces.
        if (s.size() > 1 || (s.size() == 1 && !s.at(0).isLetter()))
            text.replace(s, QStringLiteral(" "));
    }
    return text;
}

bool hasCyrillic(const QString &text) {
    // The pattern covers U+0400 to U+04FF and is compiled once, on the first call.
    static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
    return text.contains(cyrillic);
}

// The tables' texts as the user sees them: plain texts and the select messages' cases,
// message functions cut at their first placeholder.
QHash<QString, QString> englishToRussian() {
    auto load = [](const char *name) {
        QFile f(QStringLiteral(LORVANS_SOURCE_DIR "/app/generated/") + QLatin1String(name));
        f.open(QIODevice::ReadOnly);
        return QJsonDocument::fromJson(f.readAll()).object();
    };
    const QJsonObject en = load("messages_en.json");
    const QJsonObject ru = load("messages_ru.json");
    QHash<QString, QString> out;
    auto pair = [&out](QString e, QString r) {
        // Each language is cut at its own first brace, since the placeholder may stand elsewhere
        // in the translation. "Author: {name}" becomes "Author:". On screen "Author: Ann" loses
        // "Ann" as server data and is trimmed to the same "Author:", so the two meet. A Russian
        // text without a brace stays whole, because left(-1) returns the entire string.
        const qsizetype cut = e.indexOf(u'{');
        if (cut >= 0) {
            e = e.left(cut);
            r = r.left(r.indexOf(u'{'));
        }
        e = e.trimmed();
        // Texts that are the same in both languages are left out, as seeing one says nothing about
        // the language in use. One-character texts, and texts that begin with a placeholder and so
        // become empty, are dropped too. If two messages share an English text, the later one
        // replaces the Russian value.
        if (e.size() > 1 && e != r.trimmed())
            out.insert(e, r.trimmed());
    };
    for (auto it = en.begin(); it != en.end(); ++it) {
        // A select message is an object of cases, and its cases are paired by their key in both
        // tables.
        if (it.value().isObject()) {
            const QJsonObject cases = it.value().toObject();
            const QJsonObject ruCases = ru.value(it.key()).toObject();
            for (auto c = cases.begin(); c != cases.end(); ++c)
                pair(c.value().toString(), ruCases.value(c.key()).toString());
        } else if (ru.contains(it.key())) {
            pair(it.value().toString(), ru.value(it.key()).toString());
        }
    }
    return out;
}

} // namespace

class RouteTextsTest : public ScreenWalk {
    Q_OBJECT

    QHash<QString, QString> m_enToRu;
    QSet<QString> m_server; // every string the server answered during this walk

    // The strings of the server's answers to the requests made during this walk (a screen
    // may show what an earlier one loaded, as the main screen's feed does), asked again.
    QStringList serverStrings() {
        for (const TestSupport::JournalEntry &e : m_emulator.requests()) {
            // Neither the body nor the answer of these requests enters the set, so a text that
            // occurs only in a log entry is still judged.
            if (e.path.endsWith(u"/logs/data/"))
                continue;
            // What the screen itself sent counts as data as well, since it may show it again.
            collectStrings(e.json, m_server);
            collectStrings(m_emulator.call(e.method.toLatin1(), e.target, e.json, m_token).body, m_server);
        }
        // The strings stay in m_server while the journal is emptied, so the next call repeats only
        // requests made since this one.
        m_emulator.clearRequests();
        QStringList list(m_server.begin(), m_server.end());
        // A QSet has no order, and withoutServerData() needs the longest strings first.
        std::sort(list.begin(), list.end(),
                  [](const QString &a, const QString &b) { return a.size() > b.size(); });
        return list;
    }

    // Judges what the windows show now; every fault is kept with the place it was found.
    void judge(const QString &place) override {
        const QString language = S::defaultLocale();
        // What is shown first: whatever it shows was asked for, and journaled, before.
        const QList<Shown> texts = visibleTexts();
        const QStringList server = serverStrings();
        for (const Shown &shown : texts) {
            // The language switch names each language in itself, in both interfaces.
            if (shown.where.startsWith(u"QPushButton#lang"))
                continue;
            const QString rest = withoutServerData(shown.text, server);
            if (language == u"en") {
                if (hasCyrillic(rest))
                    m_faults << u"%1: %2: \"%3\""_s.arg(place, shown.where, shown.text);
                continue;
            }
            // Russian: an English text of the tables with a Russian text of its own.
            QStringList parts{rest};
            for (const QString &line : rest.split(u'\n'))
                parts << line << line.split(u':');
            for (QString part : std::as_const(parts)) {
                part = part.trimmed();
                if (m_enToRu.contains(part)) {
                    m_faults << u"%1: %2: \"%3\" (\"%4\" is \"%5\" in Russian)"_s.arg(
                        place, shown.where, shown.text, part, m_enToRu.value(part));
                    break;
                }
            }
        }
    }

    // For screens whose class is declared in the included headers. The walk names the others as
    // strings through inherits(), which needs only the class name.
    template <typename T> static std::function<bool(QWidget *)> is() {
        return [](QWidget *w) { return qobject_cast<T *>(w) != nullptr; };
    }

    void walkEveryScreen(bool signedIn) {
        visit(u"/rules"_s,
              [](QWidget *w) { return w->objectName() == u"RulesWidget" || w->inherits("RulesWidget"); });
        visit(u"/user/login"_s, [](QWidget *w) { return w->inherits("Login"); });
        visit(u"/register"_s, [](QWidget *w) { return w->inherits("Register"); });
        visit(u"/user/verify"_s, [](QWidget *w) { return w->inherits("VerifyPage"); });
        // The class alone does not satisfy the wait: the child "wayContent" must exist too, so
        // that the filled page is judged.
        visit(Locations::wayPage(m_wayId),
              [](QWidget *w) { return w->inherits("WayPage") && w->findChild<QWidget *>(u"wayContent"_s); });
        visit(Locations::wayPage(m_ownWayId),
              [](QWidget *w) { return w->inherits("WayPage") && w->findChild<QWidget *>(u"wayContent"_s); });
        visit(Locations::profile(m_authorId), [](QWidget *w) { return w->inherits("SelectProfile"); });
        visit(Locations::profile(u"-1"_s), [](QWidget *w) { return w->inherits("SelectProfile"); });
        if (signedIn)
            visit(Locations::project(m_projectId),
                  [](QWidget *w) { return w->inherits("ListLorvansInBookmark"); });
        // A location that matches no route, to bring the error page into the walk.
        visit(u"/no/such/page"_s, [](QWidget *w) { return w->objectName() == u"errorPage"; });

        // The main screen and each of its modules, then what they open.
        visit(u"/index"_s, is<Index>());
        // The pointer is used for the module loop and the home filter, so nothing may navigate
        // away from the index until those are done.
        auto *index = qobject_cast<Index *>(m_root->router()->currentScreen());
        QVERIFY(index);
        for (int module = 0; module < Index::ModuleCount; ++module) {
            index->select(module);
            // The same index must be on top and report the requested module; checking the class
            // alone would already pass with the previous module still selected.
            if (!settle(
                    [index, module](QWidget *w) { return w == index && index->selectedIndex() == module; }))
                m_faults << u"module %1: did not settle"_s.arg(module);
            judge(u"module %1"_s.arg(module));
        }
        // The loop ends on the last module, while openFilter() belongs to the home module, so the
        // first one is selected again.
        index->select(0);
        QVERIFY(settle(is<Index>()));
        auto *home = qobject_cast<HomeModule *>(index->currentModule());
        QVERIFY(home);
        QDialog *filter = home->openFilter();
        // The filter is a dialog and not a screen of the router, so its visibility is awaited
        // directly. It is rejected after judging, or its texts would be gathered again with each
        // screen that follows.
        QVERIFY(waitUntil([&] { return filter->isVisible(); }));
        judge(u"home filter"_s);
        filter->reject();

        push(new HiddenDataPage(m_wayId), u"HiddenDataPage"_s);
        push(new ComplainPage(m_wayId), u"ComplainPage"_s);
        push(new InfoPage, u"InfoPage"_s);
        push(new MapModule(u"55.75,37.61"_s), u"MapModule"_s);
        push(new SearchModule(u"Moscow"_s), u"SearchModule"_s);
        push(new ForgotPassword, u"ForgotPassword"_s);
        push(new UpdatePassword(u"token"_s), u"UpdatePassword"_s);
        if (signedIn) {
            push(new Settings, u"Settings"_s);
            push(new ChangeProfilePage, u"ChangeProfilePage"_s);
            push(new AddProjectPage, u"AddProjectPage"_s);
        }
        // openStaticPage() takes no ready widget, so the steps of push() are written out here:
        // settle, judge, pop.
        openStaticPage(u"3"_s);
        if (!settle([](QWidget *w) { return w->inherits("StaticPage"); }))
            m_faults << u"static page: did not settle"_s;
        judge(u"static page"_s);
        m_root->router()->pop();
    }

public:
    RouteTextsTest()
        : ScreenWalk(u"ru"_s) {}

private slots:
    void initTestCase() {
        ScreenTest::initTestCase();
        m_enToRu = englishToRussian();
        // The host's own share sheet, as the program registers it.
        TestSupport::registerHostShareSheet();
        findWays(true);
    }

    void cleanup() {
        // The root is destroyed before the base class cleans up, so no screen is alive while that
        // happens.
        m_root.reset();
        ScreenTest::cleanup();
    }

    void everyScreenInTheChosenLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("en, signed out") << u"en"_s << false;
        QTest::newRow("en, signed in") << u"en"_s << true;
        QTest::newRow("ru, signed out") << u"ru"_s << false;
        QTest::newRow("ru, signed in") << u"ru"_s << true;
    }
    // Each row is a complete walk with its own root. The faults are checked once, after the last
    // screen, and printed one per line.
    void everyScreenInTheChosenLanguage() {
        QFETCH(QString, language);
        QFETCH(bool, signedIn);
        m_faults.clear();
        m_server.clear();
        startApp(language, signedIn);
        walkEveryScreen(signedIn);
        QVERIFY2(m_faults.isEmpty(), qPrintable(m_faults.join(u'\n')));
    }

    // The share sheet of the host speaks the interface language too.
    void shareSheetInTheChosenLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << u"en"_s;
        QTest::newRow("ru") << u"ru"_s;
    }
    void shareSheetInTheChosenLanguage() {
        QFETCH(QString, language);
        m_faults.clear();
        m_server.clear();
        // Signed out is enough here, as the way page is open without a token in the walk too.
        startApp(language, false);
        m_root->router()->go(Locations::wayPage(m_wayId));
        QVERIFY(settle(
            [](QWidget *w) { return w->inherits("WayPage") && w->findChild<QWidget *>(u"wayContent"_s); }));
        auto *share = m_root->router()->currentScreen()->findChild<QAbstractButton *>(u"shareButton"_s);
        QVERIFY(share);
        share->click();
        QDialog *sheet = nullptr;
        QVERIFY(waitUntil([&] {
            // The sheet is looked up by object name among the top-level windows on every poll,
            // because the click hands back no pointer to it.
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (w->objectName() == u"shareSheet" && w->isVisible())
                    sheet = qobject_cast<QDialog *>(w);
            }
            return sheet != nullptr;
        }));
        // The title is put first, so labels.first() below is the title and the button texts
        // follow.
        QStringList labels{sheet->windowTitle()};
        for (QAbstractButton *b : sheet->findChildren<QAbstractButton *>())
            labels << b->text();
        // The expected texts come from the current locale. This proves that the right texts are
        // present, while judge() only finds texts in the wrong language.
        const S &s = S::of(nullptr);
        QCOMPARE(labels.first(), s.share());
        QVERIFY2(labels.contains(s.copy()) && labels.contains(s.close()), qPrintable(labels.join(u", ")));
        // The way page behind the sheet is still visible and is judged along with it.
        judge(u"share sheet"_s);
        sheet->reject();
        QVERIFY2(m_faults.isEmpty(), qPrintable(m_faults.join(u'\n')));
    }
};

LORVANS_TEST_MAIN(RouteTextsTest)
#include "tst_route_texts.moc"
