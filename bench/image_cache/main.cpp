// Scrolls a list of 200 posters forward and back a few times against an
// in-process HTTP server and counts what the image cache did: downloads,
// decodes and requests the server saw, for a memory bound that holds every
// poster and one that holds 20. Counts, not times.

#include "ScriptedServer.h"
#include "TestSupport.h"
#include "classes/ImageCache.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

namespace {

constexpr int kPosters = 200;
constexpr int kVisible = 12; // tiles on screen at once
constexpr int kPasses = 3;   // down and back up, this many times

QByteArray poster(int i) {
    QImage image(160, 90, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(i % 360, 200, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

struct Outcome {
    int downloads = 0;
    int decodes = 0;
    int serverRequests = 0;
    int failures = 0;
};

// Shows the window [first, first + kVisible) the way a painting delegate does:
// take what memory has, ask for the rest, wait for them to arrive.
void show(ImageCache &cache, const QList<QUrl> &urls, int first, int &failures) {
    int pending = 0;
    QObject guard;
    QObject::connect(&cache, &ImageCache::finished, &guard, [&](const QUrl &, const QImage &image) {
        --pending;
        if (image.isNull())
            ++failures;
    });
    for (int i = first; i < first + kVisible && i < urls.size(); ++i) {
        if (cache.cached(urls[i]).isNull()) {
            ++pending;
            cache.request(urls[i]);
        }
    }
    TestSupport::waitUntil([&] { return pending <= 0; }, 30000);
}

Outcome scroll(TestSupport::ScriptedServer &server, const QList<QUrl> &urls, qint64 bound) {
    QTemporaryDir dir;
    ImageCache cache(dir.path(), bound);
    const int before = server.requests().size();
    Outcome out;
    for (int pass = 0; pass < kPasses; ++pass) {
        for (int first = 0; first + kVisible <= urls.size(); ++first)
            show(cache, urls, first, out.failures);
        for (int first = urls.size() - kVisible; first >= 0; --first)
            show(cache, urls, first, out.failures);
    }
    out.downloads = cache.downloadCount();
    out.decodes = cache.decodeCount();
    out.serverRequests = server.requests().size() - before;
    return out;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    TestSupport::ScriptedServer server;
    if (!server.listen()) {
        std::fprintf(stderr, "cannot listen\n");
        return 1;
    }
    QList<QUrl> urls;
    qint64 each = 0;
    for (int i = 0; i < kPosters; ++i) {
        const QString path = QStringLiteral("/media/poster_%1.png").arg(i);
        const QByteArray bytes = poster(i);
        TestSupport::ScriptedAnswer answer;
        answer.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("image/png")});
        answer.body = bytes;
        server.always(path, answer);
        urls.append(QUrl(server.origin() + path));
        each = QImage::fromData(bytes).sizeInBytes();
    }

    QTextStream out(stdout);
    out << "posters " << kPosters << ", " << kVisible << " visible, " << kPasses << " passes down and up, "
        << each << " decoded bytes each\n";
    out << "bound            downloads  decodes  server requests  failures\n";
    const struct {
        const char *name;
        qint64 bytes;
    } bounds[] = {{"all 200 fit", kPosters * each}, {"20 fit", 20 * each}};
    for (const auto &b : bounds) {
        const Outcome o = scroll(server, urls, b.bytes);
        out << QStringLiteral("%1 %2 %3 %4 %5\n")
                   .arg(QString::fromLatin1(b.name), -16)
                   .arg(o.downloads, 9)
                   .arg(o.decodes, 8)
                   .arg(o.serverRequests, 16)
                   .arg(o.failures, 9);
    }
    return 0;
}
