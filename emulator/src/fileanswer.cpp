#include "fileanswer.h"

#include <QFileInfo>

#include <httplib.h>

#include <fstream>
#include <memory>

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

} // namespace

void answerWithFile(const httplib::Request &request, httplib::Response &response, const QString &path,
                    const char *contentType, std::function<void()> onLastByte) {
    const auto size = std::size_t(QFileInfo(path).size());
    response.set_header("Accept-Ranges", "bytes");
    if (!satisfiable(request.ranges, size)) {
        response.status = 416;
        response.set_header("Content-Range", "bytes */" + std::to_string(size));
        return;
    }
    clampRanges(request, size);
    auto in = std::make_shared<std::ifstream>(path.toStdString(), std::ios::binary);
    auto reported = std::make_shared<bool>(false);
    // httplib asks for the bytes of each range by their offsets in the file and answers 206.
    response.set_content_provider(size, contentType,
                                  [in, size, reported, onLastByte = std::move(onLastByte)](
                                      std::size_t offset, std::size_t length, httplib::DataSink &sink) {
                                      in->clear();
                                      in->seekg(std::streamoff(offset));
                                      char buffer[64 * 1024];
                                      in->read(buffer, std::streamsize(std::min(length, sizeof(buffer))));
                                      const auto count = std::size_t(in->gcount());
                                      if (count == 0 || !sink.write(buffer, count))
                                          return false;
                                      if (onLastByte && !*reported && offset + count == size) {
                                          *reported = true;
                                          onLastByte();
                                      }
                                      return true;
                                  });
}
