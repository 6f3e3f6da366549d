/*
 * Builds an EC key and an X.509 certificate with OpenSSL and hands both out in one owning object.
 * create() does the work in order: key, empty certificate, serial, names, validity, extensions
 * and, last, the signature. The object takes ownership of both raw pointers as soon as they exist,
 * so the failure paths after that point only return and leave the freeing to the destructor.
 * Failures are reported as a null result with a text in *error, built from OpenSSL's own error
 * queue.
 */
#include "selfsignedcertificate.h"

#include "crypto.h"

#include <arpa/inet.h>

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

using namespace Qt::StringLiterals;

namespace {

// Takes one entry off OpenSSL's per-thread error queue, the earliest one, and puts the name of the
// failed step in front of it. The entry is removed by reading it, so a second call would report
// the next one.
QString openSslError(const char *what) {
    char text[256] = {};
    // The _n variant cuts the text to the buffer and ends it with a zero, so a long message is
    // shortened.
    ERR_error_string_n(ERR_get_error(), text, sizeof(text));
    return QString::fromUtf8(what) + u": "_s + QString::fromUtf8(text);
}

// Parses value in the syntax of OpenSSL's configuration files, for example "critical,CA:FALSE",
// and appends the resulting extension. False means that the value could not be parsed or the
// extension could not be added.
bool addExtension(X509 *certificate, int nid, const QByteArray &value) {
    X509V3_CTX context;
    // There is no configuration database behind the context, so a value must be complete in itself
    // and cannot refer to a section.
    X509V3_set_ctx_nodb(&context);
    // The certificate is passed as both issuer and subject because it signs itself.
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.constData());
    if (!extension)
        return false;
    // X509_add_ext stores a copy (-1 puts it at the end), so the local extension still has to be
    // freed whatever the result.
    const bool added = X509_add_ext(certificate, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

} // namespace

// Returns null on failure and writes the reason to *error, so error must point to a real string.
// On success *error is left untouched.
std::unique_ptr<SelfSignedCertificate> SelfSignedCertificate::create(const QString &host, QString *error) {
    EVP_PKEY *key = EVP_EC_gen("P-256");
    if (!key) {
        *error = openSslError("key generation");
        return nullptr;
    }
    X509 *certificate = X509_new();
    // Wrapped before the null check below: if X509_new failed, the destructor still frees the key,
    // and X509_free accepts null. The constructor is private, which is why new is used here and
    // not std::make_unique.
    std::unique_ptr<SelfSignedCertificate> result(new SelfSignedCertificate(certificate, key));
    if (!certificate) {
        *error = openSslError("X509_new");
        return nullptr;
    }

    // A random serial, so that no two runs present the same certificate.
    const QByteArray serialBytes = crypto::randomBytes(16);
    BIGNUM *serial = BN_bin2bn(reinterpret_cast<const unsigned char *>(serialBytes.constData()), 16, nullptr);
    // Clears the top bit of the 128-bit number. DER integers are signed, so a set top bit would
    // need an extra leading zero byte; with it clear the serial fits in 16 bytes.
    BN_clear_bit(serial, 127);
    BN_to_ASN1_INTEGER(serial, X509_get_serialNumber(certificate));
    BN_free(serial);

    const QByteArray commonName = host.toUtf8();
    // This pointer belongs to the certificate: the entries added through it change the subject in
    // place, and it must not be freed.
    X509_NAME *name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char *>("Lorvans emulator"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char *>(commonName.constData()), -1, -1, 0);

    QByteArray alternatives = "DNS:localhost,IP:127.0.0.1";
    if (host != u"localhost" && host != u"127.0.0.1") {
        // Sixteen bytes hold the larger case, an IPv6 address. Only the result of inet_pton
        // matters; the parsed bytes are not used.
        unsigned char address[16];
        const bool isAddress = inet_pton(AF_INET, commonName.constData(), address) == 1 ||
                               inet_pton(AF_INET6, commonName.constData(), address) == 1;
        alternatives += (isAddress ? ",IP:" : ",DNS:") + host.toUtf8();
    }

    // The chain stops at the first step that fails. Version 2 means X.509 v3, which extensions
    // need. The issuer is the subject's own name, which makes the certificate self-issued.
    // Validity starts an hour ago, so a client whose clock is slightly behind accepts the dates,
    // and ends 2592000 seconds (30 days) from now. X509_sign must stay last because the signature
    // covers all the fields set before it; it returns the signature's size, hence the test for
    // more than zero.
    const bool built = X509_set_version(certificate, 2) == 1 &&
                       X509_set_issuer_name(certificate, name) == 1 &&
                       X509_gmtime_adj(X509_getm_notBefore(certificate), -3600) &&
                       X509_gmtime_adj(X509_getm_notAfter(certificate), 30L * 24 * 3600) &&
                       X509_set_pubkey(certificate, key) == 1 &&
                       addExtension(certificate, NID_basic_constraints, "critical,CA:FALSE") &&
                       addExtension(certificate, NID_subject_alt_name, alternatives) &&
                       X509_sign(certificate, key, EVP_sha256()) > 0;
    if (!built) {
        *error = openSslError("certificate");
        return nullptr;
    }
    return result;
}

// Takes ownership of both pointers; certificate may be null while create() is still checking it.
SelfSignedCertificate::SelfSignedCertificate(X509 *certificate, EVP_PKEY *key)
    : m_certificate(certificate)
    , m_key(key) {}

// X509_set_pubkey takes its own reference to the key, so the certificate and the key are each
// released once here.
SelfSignedCertificate::~SelfSignedCertificate() {
    X509_free(m_certificate);
    EVP_PKEY_free(m_key);
}

// Writes the PEM text into a memory BIO and copies it out.
QByteArray SelfSignedCertificate::certificatePem() const {
    BIO *bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, m_certificate);
    char *data = nullptr;
    // data points into the BIO's own buffer, so the bytes must be copied into pem before BIO_free.
    const long size = BIO_get_mem_data(bio, &data);
    QByteArray pem(data, qsizetype(size));
    BIO_free(bio);
    return pem;
}
