#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;

// A throw-away certificate for --https: a fresh P-256 key and a certificate signed by itself,
// made in memory at every start. No client trusts it, which is what the client's tests expect.
class SelfSignedCertificate {
public:
    // host goes into the subject and the alternative names (with localhost and 127.0.0.1).
    static std::unique_ptr<SelfSignedCertificate> create(const QString &host, QString *error);
    ~SelfSignedCertificate();
    SelfSignedCertificate(const SelfSignedCertificate &) = delete;
    SelfSignedCertificate &operator=(const SelfSignedCertificate &) = delete;

    X509 *certificate() const { return m_certificate; }
    EVP_PKEY *key() const { return m_key; }
    // The certificate alone (never the key), for tests that want to trust it on purpose.
    QByteArray certificatePem() const;

private:
    SelfSignedCertificate(X509 *certificate, EVP_PKEY *key);

    X509 *m_certificate;
    EVP_PKEY *m_key;
};
