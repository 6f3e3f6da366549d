// Texts of transport failures and server error kinds, by enum value, text or number.

#include "TestMain.h"
#include "api/ExceptionText.h"
#include "generated/S.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// Checks the lookup from an error to its text in three steps: a kind, word or number becomes a
// key, the key is looked up in the active language, and a key that is not found gets a fallback.
// Transport failures and server kinds have separate sets of keys, so a key of one is unknown to
// the other. The info words of server answers follow a stricter rule, where an unknown word yields
// no text at all. The language is global state set by S::load(), and init() puts it back to
// Russian before each test.
class ExceptionTextTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void transportKinds_data();
    void transportKinds();
    void serverKinds_data();
    void serverKinds();
    void keyDerivation();
    void textsInTheActiveLanguage();
    void localeWithoutTableUsesDefaults();
    void infoWords_data();
    void infoWords();
    void answerTexts();
    void serverUnavailable();
};

// Several tests load another language and do not restore it, so the tests after them rely on this.
void ExceptionTextTest::init() {
    S::load(QStringLiteral("ru"));
}

// The key is the name of the enumerator itself, so renaming one changes the key under which its
// text is found.
void ExceptionTextTest::transportKinds_data() {
    QTest::addColumn<TransportErrorKind>("kind");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::newRow("connectionTimeout")
        << TransportErrorKind::connectionTimeout << QStringLiteral("connectionTimeout")
        << QStringLiteral("Вызвано истечением времени ожидания соединения.");
    QTest::newRow("sendTimeout") << TransportErrorKind::sendTimeout << QStringLiteral("sendTimeout")
                                 << QStringLiteral(
                                        "Это происходит, когда истекает время отправки URL-адреса..");
    QTest::newRow("receiveTimeout") << TransportErrorKind::receiveTimeout << QStringLiteral("receiveTimeout")
                                    << QStringLiteral("Это происходит при получении тайм-аута.");
    QTest::newRow("badCertificate") << TransportErrorKind::badCertificate << QStringLiteral("badCertificate")
                                    << QStringLiteral("Вызвано неправильным настроенным сертификатом.");
    QTest::newRow("badResponse") << TransportErrorKind::badResponse << QStringLiteral("badResponse")
                                 << QStringLiteral("была вызвана неверным кодом статуса.");
    QTest::newRow("cancel") << TransportErrorKind::cancel << QStringLiteral("cancel")
                            << QStringLiteral("Отмена запроса.");
    QTest::newRow("connectionError")
        << TransportErrorKind::connectionError << QStringLiteral("connectionError")
        << QStringLiteral(
               "Невозможно подключиться к серверу. Проверьте подключение интернете и попробуйте ещё раз.");
    // This kind has a text of its own, which differs from the fallback given for keys that are not
    // found.
    QTest::newRow("unknown") << TransportErrorKind::unknown << QStringLiteral("unknown")
                             << QStringLiteral("Неизвестная ошибка");
}

// The text has to be the same whether it is asked for by enum value or by key, since both ways end
// in one lookup.
void ExceptionTextTest::transportKinds() {
    QFETCH(TransportErrorKind, kind);
    QFETCH(QString, key);
    QFETCH(QString, text);
    QCOMPARE(ExceptionText::keyOf(kind), key);
    QCOMPARE(ExceptionText::transportText(kind), text);
    QCOMPARE(ExceptionText::transportText(key), text);
}

void ExceptionTextTest::serverKinds_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    // The fallback for server kinds. An unknown key, an empty one and the word other all lead to
    // it, so callers get a text to show in each of these cases.
    const QString other = QStringLiteral("Необработанное исключение");
    QTest::newRow("login") << QStringLiteral("login")
                           << QStringLiteral(
                                  "Вы не вошли в аккаунт. Войдите в аккаунт или зарегестрируйтесь.");
    QTest::newRow("login_error") << QStringLiteral("login_error")
                                 << QStringLiteral("Не верны логин и/или пароль");
    QTest::newRow("username_exist") << QStringLiteral("username_exist")
                                    << QStringLiteral("Данный юзернайм уже существует.");
    QTest::newRow("email_exist") << QStringLiteral("email_exist")
                                 << QStringLiteral("Данная почта уже занята.");
    QTest::newRow("data_not_correct")
        << QStringLiteral("data_not_correct") << QStringLiteral("Данные не корректо заполнены.");
    QTest::newRow("passwords_not_match")
        << QStringLiteral("passwords_not_match") << QStringLiteral("Пароли не совпадают");
    QTest::newRow("unknown kind") << QStringLiteral("no_such_kind") << other;
    QTest::newRow("empty kind") << QString() << other;
    QTest::newRow("other itself") << QStringLiteral("other") << other;
    // A transport-only key is not a server kind.
    QTest::newRow("e404 is not a server kind") << QStringLiteral("e404") << other;
}

void ExceptionTextTest::serverKinds() {
    QFETCH(QString, key);
    QFETCH(QString, text);
    QCOMPARE(ExceptionText::standardExceptionTextError(key), text);
}

void ExceptionTextTest::keyDerivation() {
    // Enum values and numbers derive the same keys as texts do.
    QCOMPARE(ExceptionText::keyOf(StandardExceptionType::login_error), QStringLiteral("login_error"));
    // The enum value goes through its name, username_exist, and so finds the same text as the
    // string does in the table above.
    QCOMPARE(ExceptionText::standardExceptionTextError(StandardExceptionType::username_exist),
             QStringLiteral("Данный юзернайм уже существует."));
    // A number is accepted as well, but 302 leads to no known kind and so ends in the fallback.
    QCOMPARE(ExceptionText::standardExceptionTextError(qint64(302)),
             QStringLiteral("Необработанное исключение"));
    // This key works as text although the table of transport kinds above has no enum value for it.
    QCOMPARE(ExceptionText::transportText(QStringLiteral("e404")),
             QStringLiteral("Данных с этим ID не существует."));
    // An unknown transport key gets the fallback that server kinds use, not the text of the kind
    // called unknown.
    QCOMPARE(ExceptionText::transportText(QStringLiteral("nothing")),
             QStringLiteral("Необработанное исключение"));
}

void ExceptionTextTest::textsInTheActiveLanguage() {
    // Replaces the Russian loaded by init(). The calls below name no language, so their texts
    // depend on what is active when they are made.
    S::load(QStringLiteral("en"));
    QCOMPARE(ExceptionText::standardExceptionTextError(StandardExceptionType::login_error),
             QStringLiteral("Wrong login and/or password"));
    QCOMPARE(ExceptionText::transportText(TransportErrorKind::cancel),
             QStringLiteral("The request was cancelled."));
    // As a server kind 404 stays unhandled. The text about a missing ID belongs to the transport
    // key e404 and is not reached from the number here.
    QCOMPARE(ExceptionText::standardExceptionTextError(qint64(404)), QStringLiteral("Unhandled error"));
    QCOMPARE(ExceptionText::transportText(TransportErrorKind::badResponse),
             QStringLiteral("The server sent an answer that could not be read."));
}

void ExceptionTextTest::localeWithoutTableUsesDefaults() {
    // There is no table for this language, so the texts come from the English defaults and not
    // from the Russian that was active before.
    S::load(QStringLiteral("de"));
    QCOMPARE(ExceptionText::transportText(TransportErrorKind::receiveTimeout),
             QStringLiteral("The server took too long to answer."));
    QCOMPARE(ExceptionText::standardExceptionTextError(QStringLiteral("email_exist")),
             QStringLiteral("This e-mail address is already taken."));
    // An unknown key in a language without a table needs both fallbacks at once, and still gives a
    // readable text.
    QCOMPARE(ExceptionText::standardExceptionTextError(QStringLiteral("missing")),
             QStringLiteral("Unhandled error"));
}

// Some words, such as email_exist, are server kinds too and share their text. The rows with an
// empty text are near misses: the fallback key, keys from other sets and a different case.
void ExceptionTextTest::infoWords_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("info");
    QTest::addColumn<QString>("text"); // empty: the word is not known
    QTest::newRow("en password changed")
        << u"en"_s << u"password_changed"_s << u"Your password has been changed."_s;
    QTest::newRow("ru password changed") << u"ru"_s << u"password_changed"_s << u"Пароль изменён."_s;
    QTest::newRow("en site refused") << u"en"_s << u"site_not_correct"_s
                                     << u"The site address is not correct."_s;
    QTest::newRow("ru site refused") << u"ru"_s << u"site_not_correct"_s << u"Адрес сайта указан неверно."_s;
    QTest::newRow("en e-mail taken") << u"en"_s << u"email_exist"_s
                                     << u"This e-mail address is already taken."_s;
    QTest::newRow("ru data refused") << u"ru"_s << u"data_not_correct"_s
                                     << u"Данные не корректо заполнены."_s;
    QTest::newRow("unknown word") << u"en"_s << u"saved"_s << u""_s;
    // Here other gives nothing, while as a server kind it gives the fallback text. A caller can
    // thus tell an unknown word from a known one.
    QTest::newRow("the fallback is no word") << u"en"_s << u"other"_s << u""_s;
    QTest::newRow("empty") << u"ru"_s << u""_s << u""_s;
    QTest::newRow("a plain key is no server word") << u"en"_s << u"created"_s << u""_s;
    QTest::newRow("a transport kind is no server word") << u"en"_s << u"e404"_s << u""_s;
    QTest::newRow("case matters") << u"en"_s << u"Password_Changed"_s << u""_s;
}

void ExceptionTextTest::infoWords() {
    QFETCH(QString, locale);
    QFETCH(QString, info);
    QFETCH(QString, text);
    S::load(locale);
    const std::optional<QString> known = ExceptionText::infoText(info);
    // Checked before the text, so a row that expects nothing fails if some fallback text comes
    // back in its place.
    QCOMPARE(known.has_value(), !text.isEmpty());
    // The optional may be read only when it holds a value. For unknown words the comparison above
    // was the whole test.
    if (known)
        QCOMPARE(*known, text);
}

void ExceptionTextTest::answerTexts() {
    S::load(QStringLiteral("en"));
    // Once the info word is known its text replaces the whole answer, and the data and log fields
    // are not shown.
    const QJsonObject changed{{QStringLiteral("data"), true},
                              {QStringLiteral("info"), QStringLiteral("password_changed")},
                              {QStringLiteral("log"), QString()}};
    QCOMPARE(ExceptionText::answerText(changed), QStringLiteral("Your password has been changed."));
    // An unknown word, or none, keeps the answer's display form.
    const QJsonObject saved{{QStringLiteral("data"), true},
                            {QStringLiteral("info"), QStringLiteral("saved")}};
    // The display form leaves out the quotes. QJsonObject keeps its keys sorted, so data comes
    // before info whatever order they were written in.
    QCOMPARE(ExceptionText::answerText(saved), QStringLiteral("{data: true, info: saved}"));
    // An info that is not a string is treated like an unknown word: the 3 is shown as part of the
    // answer and not looked up.
    const QJsonObject notAText{{QStringLiteral("info"), 3}};
    QCOMPARE(ExceptionText::answerText(notAText), QStringLiteral("{info: 3}"));
}

void ExceptionTextTest::serverUnavailable() {
    // These three statuses alone count as an unavailable server. The second list takes the
    // neighbours on both sides, 501 and 505, so a range that is too wide would be noticed.
    for (int status : {502, 503, 504})
        QVERIFY(ExceptionText::isServerUnavailable(status));
    for (int status : {500, 501, 505, 404, 200})
        QVERIFY(!ExceptionText::isServerUnavailable(status));
    S::load(QStringLiteral("en"));
    // The text takes no status, so 502, 503 and 504 read the same to the user.
    QCOMPARE(ExceptionText::serverUnavailableText(),
             QStringLiteral("The server is not available right now. Please try again later."));
    S::load(QStringLiteral("ru"));
    QCOMPARE(ExceptionText::serverUnavailableText(),
             QStringLiteral("Сервер сейчас недоступен. Попробуйте позже."));
}

// Texts need no window, so a main without a GUI is enough.
LORVANS_TEST_GUILESS_MAIN(ExceptionTextTest)
#include "tst_exceptiontext.moc"
