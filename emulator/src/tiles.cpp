// Map tiles at the tile server's own path, so a client pointed at the emulator needs no network.
#include "apicall.h"
#include "modules.h"
#include "router.h"
#include "tileimage.h"

#include <QHash>

#include <memory>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

constexpr int kMaxZoom = 19;
// About 2 KiB a tile; the cache starts over rather than grow without end.
constexpr qsizetype kCacheTiles = 4096;

// Keeps finished PNGs by "z/x/y" for all requests. The mutex guards the map alone, not the
// drawing.
class TileCache {
public:
    QByteArray get(int z, int x, int y) {
        const QString key = u"%1/%2/%3"_s.arg(z).arg(x).arg(y);
        {
            std::lock_guard guard(m_mutex);
            const auto it = m_tiles.constFind(key);
            if (it != m_tiles.constEnd())
                return *it;
        }
        // Drawing runs without the lock, so a slow tile does not hold up the others. Two threads
        // that miss the same key both draw it; the pictures are equal, so the second insert does
        // no harm.
        const QByteArray png = tileimage::render(z, x, y);
        std::lock_guard guard(m_mutex);
        if (m_tiles.size() >= kCacheTiles)
            m_tiles.clear();
        m_tiles.insert(key, png);
        return png;
    }

private:
    std::mutex m_mutex;
    QHash<QString, QByteArray> m_tiles;
};

} // namespace

void registerTiles(Router &router) {
    // The handler holds a share of the cache, which therefore lives on after this function
    // returns.
    auto cache = std::make_shared<TileCache>();
    router.route("GET", R"(/(\d{1,2})/(\d{1,7})/(\d{1,7})\.png)",
                 [cache](const httplib::Request &request, httplib::Response &response) {
                     const int z = std::stoi(request.matches[1]);
                     const long long x = std::stoll(request.matches[2]);
                     const long long y = std::stoll(request.matches[3]);
                     // Each axis has 2^z tiles, so zoom 3 accepts 0 to 7. The pattern lets z reach
                     // 99, hence the cap before the shift; it also admits no sign and at most
                     // seven digits, so x and y fit an int.
                     const long long count = 1LL << std::min(z, kMaxZoom);
                     if (z > kMaxZoom || x >= count || y >= count) {
                         sendReply(response, Reply::detail(404, u"No such tile."_s));
                         return;
                     }
                     const QByteArray png = cache->get(z, int(x), int(y));
                     response.set_header("Cache-Control", "public, max-age=604800");
                     response.set_content(png.toStdString(), "image/png");
                 });
}
