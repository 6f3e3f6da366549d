/*
 * App puts a recording settings store and a recording clipboard in place, then builds and starts a
 * Main on them, so a test can drive real screens and afterwards ask what was stored, copied or
 * announced. Screens appear later than the call that leads to them, so tests go through waitFor
 * and snacked, which poll until a time limit. The JSON builders stack up: way goes into cartItem,
 * and cartItem into cartAnswer, while orderAnswer makes items of its own. The free functions are
 * inline because several test programs may include this header.
 */
#pragma once
// Shared set-up of the shop screen tests: the application root on a recording store, a
// clipboard that keeps what it was given, every snack bar with its seconds, and the
// answers of the cart listing and the order as the server writes them.

#include "TestSupport.h"

#include "facilities/Clipboard.h"
#include "facilities/Facilities.h"
#include "main/LocaleProvider.h"
#include "main/Main.h"
#include "main/Router.h"
#include "theme/SnackBar.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <QWidget>
#include <memory>

namespace ShopTest {

// Stands in for the real clipboard and keeps the last text in memory, so tests neither read nor
// overwrite the user's clipboard.
class RecordingClipboard final : public Clipboard {
public:
    // The text is taken by value so that it belongs to the coroutine. Nothing in the body waits,
    // and a QCoro task starts running at once, so the text and the count are up to date as soon as
    // the call returns.
    QCoro::Task<> setText(QString text) override {
        m_text = std::move(text);
        ++writes;
        co_return;
    }
    QString text() const override { return m_text; }
    // Counts every write, so copying the same text twice can be told from copying it once, which
    // text() alone cannot show.
    int writes = 0;

private:
    QString m_text;
};

// The root at the main screen, rules accepted, with a token unless told otherwise.
struct App {
    // Builds the whole set-up in an order that matters: settings and clipboard first, then the
    // root that uses them, then the snack bar listener, and only then showing and starting. The
    // stored settings are taken by value because keys are added to them here.
    explicit App(QHash<QString, QString> stored = {{QStringLiteral("token"), QStringLiteral("tok")}},
                 const QString &language = QStringLiteral("en")) {
        // Insert replaces a value already under the key, so a caller cannot turn the accepted
        // rules off through the stored argument.
        stored.insert(QStringLiteral("read_rules"), QStringLiteral("true"));
        // An empty language adds no language key, which gives a start without a stored choice
        // unless the caller put one in.
        if (!language.isEmpty())
            stored.insert(QStringLiteral("language_code"), language);
        // Installed before Main is constructed, so settings read while the root is being built
        // already come from this store.
        store = TestSupport::installRecordingStore(stored);
        auto owned = std::make_unique<RecordingClipboard>();
        // The plain pointer has to be taken before the move, which leaves owned empty. Ownership
        // goes to Facilities, so this pointer is good only while that clipboard stays installed.
        clipboard = owned.get();
        Facilities::setClipboard(std::move(owned));
        root = std::make_unique<Main>();
        root->resize(1280, 720);
        // Connected before the root is shown and started, so snack bars queued during the start
        // are recorded too. The lambda holds this App's address, so an App must stay where it was
        // made and not be moved.
        QObject::connect(root->snackBarHost(), &SnackBarHost::queued, root.get(),
                         [this](const QString &text, int seconds) {
                             // A bar with the text Copied shown for 3 seconds is kept as "Copied
                             // (3)", the form snacked expects.
                             snacks << text + QStringLiteral(" (") + QString::number(seconds) + u')';
                         });
        root->show();
        root->start(QStringLiteral("/index"));
        LocaleProvider::shared().loadLocale();
        TestSupport::waitUntil([&] { return root->started(); });
    }
    Router *router() const { return root->router(); }
    // Null when the current screen is of another type, so it also serves as a test of which screen
    // is showing.
    template <typename T> T *current() const { return qobject_cast<T *>(router()->currentScreen()); }
    // Each poll stores its result in screen, so after a timeout the pointer is null. Callers must
    // check it before using the screen.
    template <typename T> T *waitFor(int timeoutMs = 5000) const {
        T *screen = nullptr;
        TestSupport::waitUntil([&] { return (screen = current<T>()); }, timeoutMs);
        return screen;
    }
    // Looks for the exact text with its seconds among all bars since the start. An earlier bar
    // with the same text satisfies it as well, since entries are never taken out here.
    bool snacked(const QString &textAndSeconds, int timeoutMs = 5000) const {
        return TestSupport::waitUntil([&] { return snacks.contains(textAndSeconds); }, timeoutMs);
    }

    TestSupport::RecordingSettingsStore *store;
    RecordingClipboard *clipboard;
    std::unique_ptr<Main> root;
    QStringList snacks;
};

inline QJsonObject way(const QString &uuid, const QString &street, const QJsonArray &tags = {},
                       const QString &poster = {}) {
    QJsonObject way{{QStringLiteral("uuid"), uuid},
                    {QStringLiteral("street"), street},
                    {QStringLiteral("framerate"), QJsonObject{{QStringLiteral("name"), QStringLiteral("30")},
                                                              {QStringLiteral("type"), 5}}},
                    {QStringLiteral("tags"), tags}};
    // Without a poster address the key is left out altogether. With one, both sizes get the same
    // address, so these answers cannot show which size a screen picked.
    if (!poster.isEmpty())
        way.insert(QStringLiteral("poster"), QJsonObject{{QStringLiteral("poster_250"), poster},
                                                         {QStringLiteral("poster_32"), poster}});
    return way;
}

// Price and quantity are plain JSON values, so a test can also pass a text, null or another wrong
// type and see how the screen takes it.
inline QJsonObject cartItem(const QJsonObject &way, const QJsonValue &price, const QString &currency,
                            const QJsonValue &quantity = 1) {
    return {{QStringLiteral("lorvan"), way},
            {QStringLiteral("price"), price},
            {QStringLiteral("currency"), currency},
            {QStringLiteral("quantity"), quantity}};
}

// The total is given by the caller and not added up from the items, so a test can make the two
// disagree.
inline QJsonObject cartAnswer(const QJsonArray &items, const QJsonValue &total, const QString &currency) {
    return {{QStringLiteral("log"), QString()},
            {QStringLiteral("info"), QStringLiteral("ok")},
            {QStringLiteral("data"), QJsonObject{{QStringLiteral("items"), items},
                                                 {QStringLiteral("currency"), currency},
                                                 {QStringLiteral("total_price"), total},
                                                 {QStringLiteral("platformOS"), QStringLiteral("WIN")},
                                                 {QStringLiteral("platform30P"), false}}}};
}

// Three ways as a real cart holds them, in roubles.
inline QJsonObject threeWays(const QString &posterOrigin = {}) {
    // Without an origin this returns an empty string, which makes way() leave the poster out.
    // Otherwise w1 becomes the origin followed by /posters/w1.png.
    const auto poster = [&](const QString &id) {
        return posterOrigin.isEmpty()
                   ? QString()
                   : posterOrigin + QStringLiteral("/posters/") + id + QStringLiteral(".png");
    };
    const QJsonArray tags{
        QJsonObject{{QStringLiteral("name"), QStringLiteral("Video")}, {QStringLiteral("type"), 0}},
        QJsonObject{{QStringLiteral("name"), QStringLiteral("Sunny")}, {QStringLiteral("type"), 2}},
        QJsonObject{{QStringLiteral("name"), QStringLiteral("City")}, {QStringLiteral("type"), 3}}};
    // The total is the sum of the three prices: 1490 + 990.5 + 2500 = 4980.5. Change it along with
    // any price. The second street is long and the third way has no tags, so the rows differ in
    // shape.
    return cartAnswer({cartItem(way(QStringLiteral("w1"), QStringLiteral("Tverskaya St, Moscow"), tags,
                                    poster(QStringLiteral("w1"))),
                                1490, QStringLiteral("RUB")),
                       cartItem(way(QStringLiteral("w2"),
                                    QStringLiteral("Nevsky Prospekt, Saint Petersburg, along the embankment "
                                                   "of the Fontanka at night"),
                                    tags, poster(QStringLiteral("w2"))),
                                990.5, QStringLiteral("RUB")),
                       cartItem(way(QStringLiteral("w3"), QStringLiteral("Kazan, Bauman St"), {},
                                    poster(QStringLiteral("w3"))),
                                2500, QStringLiteral("RUB"))},
                      4980.5, QStringLiteral("RUB"));
}

// Currency and total are each written twice, in the nested cart and in the order itself, so the
// two always agree. The default total fits the items: 2.675 rounds to 2.68, and 2.68 + 2 * 4.91 =
// 12.50.
inline QJsonObject orderAnswer(const QString &currency = QStringLiteral("USD"),
                               const QJsonValue &total = 12.5) {
    // These items carry no currency of their own, unlike those from cartItem, and their ways have
    // neither tags nor a poster.
    const auto item = [](const QString &id, const QString &street, qint64 quantity, const QJsonValue &price) {
        return QJsonObject{{QStringLiteral("id"), 1},
                           {QStringLiteral("lorvan"), way(id, street)},
                           {QStringLiteral("quantity"), quantity},
                           {QStringLiteral("price"), price}};
    };
    return {
        {QStringLiteral("log"), QString()},
        {QStringLiteral("info"), QStringLiteral("created")},
        {QStringLiteral("data"),
         QJsonObject{
             {QStringLiteral("uuid"), QStringLiteral("5f1d7c2e-0a4b-4c8e-9d3f-2b6a8e1c4d70")},
             {QStringLiteral("user"), QJsonObject{{QStringLiteral("id"), QStringLiteral("u-17")},
                                                  {QStringLiteral("name"), QStringLiteral("Anna Petrova")},
                                                  {QStringLiteral("country"), QStringLiteral("RU")}}},
             {QStringLiteral("currency"), currency},
             {QStringLiteral("cart"),
              QJsonObject{
                  {QStringLiteral("id"), 12},
                  {QStringLiteral("items"),
                   QJsonArray{item(QStringLiteral("w1"), QStringLiteral("Tverskaya St, Moscow"), 1, 2.675),
                              item(QStringLiteral("w2"), QStringLiteral("Nevsky Prospekt"), 2, 4.91)}},
                  {QStringLiteral("total_price"), total},
                  {QStringLiteral("currency"), currency},
                  {QStringLiteral("platformOS"), QStringLiteral("WIN")},
                  {QStringLiteral("platform30P"), false}}},
             {QStringLiteral("total_amount"), total}}}};
}

// Saves the root's picture when LORVANS_SHOTS names a folder (looked at by hand).
inline void shot(QWidget *root, const QString &name) {
    // With the variable unset or empty nothing is drawn or saved. The folder must already exist,
    // since saving a picture does not create it, and a repeated name replaces the earlier picture.
    const QString folder = qEnvironmentVariable("LORVANS_SHOTS");
    if (!folder.isEmpty())
        root->grab().save(folder + u'/' + name + QStringLiteral(".png"));
}

} // namespace ShopTest
