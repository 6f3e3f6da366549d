#include "TestSupport.h"

#include "facilities/Facilities.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QThread>

namespace TestSupport {

QCoro::Task<std::optional<QString>> RecordingSettingsStore::read(QString key) {
    log << QStringLiteral("read ") + key;
    auto it = values.constFind(key);
    co_return it == values.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

QCoro::Task<> RecordingSettingsStore::write(QString key, std::optional<QString> value) {
    if (value) {
        log << QStringLiteral("write ") + key + u'=' + *value;
        values.insert(key, *value);
    } else {
        log << QStringLiteral("delete ") + key;
        values.remove(key);
    }
    co_return;
}

RecordingSettingsStore *installRecordingStore(QHash<QString, QString> initial) {
    auto store = std::make_unique<RecordingSettingsStore>();
    store->values = std::move(initial);
    RecordingSettingsStore *raw = store.get();
    Facilities::setSettingsStore(std::move(store));
    return raw;
}

bool waitUntil(const std::function<bool()> &pred, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!pred()) {
        if (deadline.hasExpired())
            return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

void expectQuiet(int ms) {
    QTest::qWait(ms);
}

} // namespace TestSupport
