#include "bodylimits.h"

#include "apicall.h"
#include "connectionguard.h"

#include <algorithm>
#include <string_view>

using namespace Qt::StringLiterals;

namespace {

constexpr std::uint64_t kKiB = 1024;
constexpr std::uint64_t kMiB = 1024 * kKiB;

struct BodyLimit {
    std::string_view pathPrefix;
    std::uint64_t bytes;
    std::string_view method = {}; // empty: every method
};

// Each limit is far above what the client sends, and far below what would hurt the machine the
// emulator runs on. The client sends file chunks of 5 and 15 MiB, so about 20 MiB for those.
constexpr BodyLimit kBodyLimits[] = {
    {"/api/logs/data/", 64 * kKiB}, // a report is a few KiB of text
    {"/api/shop/", 4 * kKiB},       // a way's, an order's or a raw file's id and a word or two
    {"/pay/", 1 * kKiB},            // the payment page's buttons send empty forms
    {"/download/", 0},              // a download is a GET
    // One chunk of a file with its form fields; creating and completing stay at the default.
    {"/api/way/upload/", 20 * kMiB, "PATCH"},
    {"/api/way/raw-upload/", 20 * kMiB, "PATCH"},
};
// JSON, multipart without files and anything else, the control surface included.
constexpr std::uint64_t kDefaultLimit = 1 * kMiB;
// httplib itself refuses url-encoded forms over 8 KiB (CPPHTTPLIB_FORM_URL_ENCODED_PAYLOAD_MAX_LENGTH,
// built into the library) with an empty 413; refusing them here first gives them the usual body.
constexpr std::uint64_t kFormLimit = 8 * kKiB;

std::uint64_t largestLimit() {
    std::uint64_t largest = kDefaultLimit;
    for (const BodyLimit &limit : kBodyLimits)
        largest = std::max(largest, limit.bytes);
    return largest;
}

void refuse(httplib::Response &response, std::uint64_t limit) {
    sendReply(
        response,
        Reply::detail(413, u"Request body is too large: at most %1 bytes are accepted here."_s.arg(limit)));
    response.set_header("Connection", "close");
    currentRequest::closeAfterAnswer();
}

// True when the declared length is over the limit; the answer is then set.
bool refuseDeclared(const httplib::Request &request, httplib::Response &response) {
    const std::uint64_t limit = bodyLimit(request);
    // Read the way httplib reads it, so that the two never disagree about a length.
    if (!request.has_header("Content-Length") ||
        request.get_header_value<std::uint64_t>("Content-Length") <= limit)
        return false;
    refuse(response, limit);
    return true;
}

} // namespace

std::uint64_t bodyLimit(const httplib::Request &request) {
    std::uint64_t limit = kDefaultLimit;
    for (const BodyLimit &entry : kBodyLimits) {
        if (std::string_view(request.path).substr(0, entry.pathPrefix.size()) == entry.pathPrefix &&
            (entry.method.empty() || entry.method == request.method))
            limit = entry.bytes;
    }
    if (request.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0)
        limit = std::min(limit, kFormLimit);
    return limit;
}

void enforceBodyLimits(httplib::Server &server) {
    // The ceiling for whatever the hooks below do not see.
    server.set_payload_max_length(largestLimit());

    // A client that asks first is refused before it sends anything.
    server.set_expect_100_continue_handler([](const httplib::Request &request, httplib::Response &response) {
        return refuseDeclared(request, response) ? response.status : 100;
    });

    // Runs once the head is read and before the body is.
    server.set_pre_routing_handler([](const httplib::Request &request, httplib::Response &response) {
        if (refuseDeclared(request, response))
            return httplib::Server::HandlerResponse::Handled;
        currentRequest::limitBody(bodyLimit(request));
        return httplib::Server::HandlerResponse::Unhandled;
    });

    // A body sent without a length fails to read once over its limit, and httplib answers 400.
    httplib::Server::HandlerWithResponse overLimit = [](const httplib::Request &request,
                                                        httplib::Response &response) {
        if (!currentRequest::bodyOverLimit())
            return httplib::Server::HandlerResponse::Unhandled;
        refuse(response, bodyLimit(request));
        return httplib::Server::HandlerResponse::Handled;
    };
    server.set_error_handler(std::move(overLimit));
}
