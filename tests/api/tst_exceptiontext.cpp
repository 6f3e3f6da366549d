// Texts of transport failures and server error kinds, by enum value, text or number.

#include "api/ExceptionText.h"
#include "generated/S.h"

#include <QSignalSpy>
#include <QTest>

class ExceptionTextTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void transportKinds_data();
    void transportKinds();
    void serverKinds_data();
    void serverKinds();
    void keyDerivation();
    void sameTextsInBothLocales();
    void localeWithoutTableUsesDefaults();
};

void ExceptionTextTest::init() {
    S::load(QStringLiteral("ru"));
}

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
    QTest::newRow("unknown") << TransportErrorKind::unknown << QStringLiteral("unknown")
                             << QStringLiteral("Неизвестная ошибка");
}

void ExceptionTextTest::transportKinds() {
    QFETCH(TransportErrorKind, kind);
    QFETCH(QString, key);
    QFETCH(QString, text);
    QCOMPARE(ExceptionText::keyOf(kind), key);
    QCOMPARE(ExceptionText::kuvExceptionTextError(kind), text);
    QCOMPARE(ExceptionText::kuvExceptionTextError(key), text);
}

void ExceptionTextTest::serverKinds_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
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
    QCOMPARE(ExceptionText::standardExceptionTextError(StandardExceptionType::username_exist),
             QStringLiteral("Данный юзернайм уже существует."));
    QCOMPARE(ExceptionText::standardExceptionTextError(qint64(302)),
             QStringLiteral("Необработанное исключение"));
    QCOMPARE(ExceptionText::kuvExceptionTextError(QStringLiteral("e404")),
             QStringLiteral("Данных с этим ID не существует."));
    QCOMPARE(ExceptionText::kuvExceptionTextError(QStringLiteral("nothing")),
             QStringLiteral("Необработанное исключение"));
}

void ExceptionTextTest::sameTextsInBothLocales() {
    const QString ruLogin = ExceptionText::standardExceptionTextError(StandardExceptionType::login_error);
    const QString ruCancel = ExceptionText::kuvExceptionTextError(TransportErrorKind::cancel);
    S::load(QStringLiteral("en"));
    QCOMPARE(ExceptionText::standardExceptionTextError(StandardExceptionType::login_error), ruLogin);
    QCOMPARE(ExceptionText::kuvExceptionTextError(TransportErrorKind::cancel), ruCancel);
    QCOMPARE(ExceptionText::standardExceptionTextError(qint64(404)),
             QStringLiteral("Необработанное исключение"));
}

void ExceptionTextTest::localeWithoutTableUsesDefaults() {
    S::load(QStringLiteral("de"));
    QCOMPARE(ExceptionText::kuvExceptionTextError(TransportErrorKind::receiveTimeout),
             QStringLiteral("Это происходит при получении тайм-аута."));
    QCOMPARE(ExceptionText::standardExceptionTextError(QStringLiteral("email_exist")),
             QStringLiteral("Данная почта уже занята."));
    QCOMPARE(ExceptionText::standardExceptionTextError(QStringLiteral("missing")),
             QStringLiteral("Необработанное исключение"));
}

QTEST_GUILESS_MAIN(ExceptionTextTest)
#include "tst_exceptiontext.moc"
