#pragma once
// The emulator of the load benchmark: the demo set and enough copies for a feed of 1 000 ways,
// seeded once into the build tree and copied for each scenario (uploads and the markers'
// positions change the copy), with its control surface.

#include <QJsonValue>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace LoadBench {

constexpr int kFeedWays = 1000;
constexpr int kDemoWays = 36;

class LoadEmulator {
public:
    ~LoadEmulator();
    // Seeds the shared folder if it is not seeded yet; false with a message on stdout.
    static bool seed();
    bool start();
    QString origin() const { return m_origin; }

    struct Reply {
        int status = 0;
        QJsonValue body;
    };
    // A synchronous call; status 0 when it did not answer.
    Reply call(const QByteArray &method, const QString &path, const QJsonValue &body = {},
               const QString &token = {}) const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_origin;
};

} // namespace LoadBench
