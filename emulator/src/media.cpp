// Poster images and preview videos. Served with byte ranges, so a player can seek.
#include "fileanswer.h"
#include "mediafiles.h"
#include "modules.h"
#include "router.h"

using namespace Qt::StringLiterals;

namespace {

void serveMedia(MediaFiles &media, const httplib::Request &request, httplib::Response &response) {
    // Raw file contents are what buyers pay for: they are kept here but never served to anyone.
    const bool rawContent = std::string(request.matches[1]).rfind("raw/", 0) == 0;
    const auto path = rawContent ? std::nullopt : media.resolve(request.matches[1]);
    if (!path) {
        sendReply(response, Reply::detail(404, u"Not found."_s));
        return;
    }
    answerWithFile(request, response, *path, MediaFiles::contentType(*path));
}

} // namespace

void registerMedia(Router &router) {
    MediaFiles &media = router.context().media;
    router.route("GET", "/media/(.+)",
                 [&media](const httplib::Request &request, httplib::Response &response) {
                     serveMedia(media, request, response);
                 });
}
