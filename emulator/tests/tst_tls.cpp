// --https serves with a throw-away self-signed certificate: verifying clients refuse it.
#include "testserver.h"

#include <QFile>
#include <QTest>

#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

using namespace Qt::StringLiterals;

namespace {

// The defaults stand for failure. A file that can't be opened leaves every field empty or false,
// while one that opens but doesn't parse leaves pem filled, serial empty and both flags false.
struct Certificate {
    QByteArray pem;
    QByteArray serial;
    bool selfSigned = false;
    bool namesLoopback = false;
};

Certificate readCertificate(const QString &path) {
    Certificate result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return result;
    result.pem = file.readAll();
    // The BIO reads straight from the bytes of result.pem without copying them, so pem must stay
    // unchanged until the parse is over. The X509 is an object of its own, which is why the BIO
    // can go before the null check and is freed on both paths.
    BIO *bio = BIO_new_mem_buf(result.pem.constData(), int(result.pem.size()));
    X509 *certificate = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    if (!certificate)
        return result;
    EVP_PKEY *key = X509_get0_pubkey(certificate);
    // Equal subject and issuer names are only a claim. The signature must also verify with the
    // certificate's own key, which is borrowed from it and not freed here.
    result.selfSigned =
        X509_NAME_cmp(X509_get_subject_name(certificate), X509_get_issuer_name(certificate)) == 0 &&
        X509_verify(certificate, key) == 1;
    // The call gives 1 for a match, 0 for none and a negative number for an error, so only 1
    // counts.
    result.namesLoopback = X509_check_ip_asc(certificate, "127.0.0.1", 0) == 1;
    const ASN1_INTEGER *serial = X509_get0_serialNumber(certificate);
    // QByteArray copies the bytes here, and it must, because serial points into the certificate
    // that is freed next.
    result.serial = QByteArray(reinterpret_cast<const char *>(serial->data), serial->length);
    X509_free(certificate);
    return result;
}

} // namespace

// Starts one HTTPS emulator and looks at it from two sides: over the network with clients of
// differing trust, and on disk through the certificate file in its data directory. Qt Test runs
// initTestCase first, so the other slots can count on a listening server.
class TstTls : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_server.start()); }

    void originIsHttps() { QVERIFY(m_server.emulator().origin().startsWith(u"https://127.0.0.1:"_s)); }

    void verifyingClientRefusesCertificate() {
        httplib::SSLClient client("127.0.0.1", m_server.port());
        client.enable_server_certificate_verification(true);
        const auto result = client.Get("/api/way/all");
        QVERIFY(!result);
        // The kind of error matters: a server that is down would also give an empty result, but
        // not this error.
        QCOMPARE(result.error(), httplib::Error::SSLServerVerification);
    }

    void nonVerifyingClientIsServed() {
        httplib::SSLClient client("127.0.0.1", m_server.port());
        client.enable_server_certificate_verification(false);
        const auto result = client.Get("/api/way/all");
        QVERIFY(result);
        QCOMPARE(result->status, 200);
    }

    void certificateIsSelfSigned() {
        const Certificate certificate = readCertificate(m_server.dataDir() + u"/tls-cert.pem"_s);
        QVERIFY(!certificate.pem.isEmpty());
        QVERIFY(certificate.selfSigned);
        QVERIFY(certificate.namesLoopback);
        // "PRIVATE KEY" is also part of the RSA and EC header lines, so one search covers those
        // forms of a key too.
        QVERIFY(!certificate.pem.contains("PRIVATE KEY"));

        // Trusting that very certificate makes verification pass: it is the one being served.
        const QString caPath = m_server.dataDir() + u"/tls-cert.pem"_s;
        httplib::SSLClient client("127.0.0.1", m_server.port());
        client.set_ca_cert_path(caPath.toLocal8Bit().constData());
        client.enable_server_certificate_verification(true);
        const auto result = client.Get("/api/way/all");
        QVERIFY2(result, httplib::to_string(result.error()).c_str());
        QCOMPARE(result->status, 200);
    }

    void everyStartMakesANewCertificate() {
        const Certificate first = readCertificate(m_server.dataDir() + u"/tls-cert.pem"_s);
        TestServer other(QString(), false, true);
        QVERIFY(other.start());
        const Certificate second = readCertificate(other.dataDir() + u"/tls-cert.pem"_s);
        // An unreadable second file would have an empty serial, which differs from the first and
        // would let the comparison below pass.
        QVERIFY(!second.serial.isEmpty());
        QVERIFY(first.serial != second.serial);
        QVERIFY(first.pem != second.pem);
    }

private:
    TestServer m_server{QString(), false, true};
};

// This object is built during static initialisation, before main. The lambda puts off creating
// TstTls, and with it the server member, until it is called.
static TestRegistration registerTest("tls", [] { return new TstTls; });

#include "tst_tls.moc"
