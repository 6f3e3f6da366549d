// Poster images and preview videos. Served with byte ranges, so a player can seek.
#include "mediafiles.h"
#include "modules.h"
#include "router.h"

#include <QFileInfo>

#include <fstream>

using namespace Qt::StringLiterals;

namespace {

// httplib 0.11 neither refuses a range that starts past the end nor shortens one that ends past it;
// both would give a broken 206. Ranges it cannot parse it refuses itself, before any handler runs.
bool satisfiable(const httplib::Ranges &ranges, std::size_t size) {
    for (const auto &[first, last] : ranges) {
        if (first < 0 ? last <= 0 || size == 0 : std::size_t(first) >= size)
            return false;
    }
    return true;
}

void clampRanges(const httplib::Request &request, std::size_t size) {
    // The request is httplib's own non-const object; its ranges drive the partial answer.
    auto &ranges = const_cast<httplib::Ranges &>(request.ranges);
    for (auto &[first, last] : ranges) {
        if (first < 0 && std::size_t(last) > size) // a suffix longer than the file: all of it
            last = ssize_t(size);
        else if (first >= 0 && last >= 0 && std::size_t(last) >= size)
            last = ssize_t(size) - 1;
    }
}

void serve(MediaFiles &media, const httplib::Request &request, httplib::Response &response) {
    // Raw file contents are what buyers pay for: they are kept here but never served to anyone.
    const bool rawContent = std::string(request.matches[1]).rfind("raw/", 0) == 0;
    const auto path = rawContent ? std::nullopt : media.resolve(request.matches[1]);
    if (!path) {
        sendReply(response, Reply::detail(404, u"Not found."_s));
        return;
    }
    const auto size = std::size_t(QFileInfo(*path).size());
    const std::string file = path->toStdString();
    response.set_header("Accept-Ranges", "bytes");
    if (!satisfiable(request.ranges, size)) {
        response.status = 416;
        response.set_header("Content-Range", "bytes */" + std::to_string(size));
        return;
    }
    clampRanges(request, size);
    // httplib cuts the requested range out of what the provider writes and answers 206.
    response.set_content_provider(size, MediaFiles::contentType(*path),
                                  [file](std::size_t offset, std::size_t length, httplib::DataSink &sink) {
                                      std::ifstream in(file, std::ios::binary);
                                      in.seekg(std::streamoff(offset));
                                      char buffer[64 * 1024];
                                      in.read(buffer, std::streamsize(std::min(length, sizeof(buffer))));
                                      const auto count = in.gcount();
                                      return count > 0 && sink.write(buffer, std::size_t(count));
                                  });
}

} // namespace

void registerMedia(Router &router) {
    MediaFiles &media = router.context().media;
    router.route("GET", "/media/(.+)",
                 [&media](const httplib::Request &request, httplib::Response &response) {
                     serve(media, request, response);
                 });
}
