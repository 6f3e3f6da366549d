#pragma once

#include <httplib.h>

#include <chrono>
#include <cstdint>
#include <memory>

// What one connection may cost the server. httplib's read time-out applies to each read call, so a
// client that sends a header line every two seconds never trips it and keeps a worker for as long as
// it likes; with a handful of such clients nobody else is served. The guarded server reads every
// request against a deadline of its own instead.
namespace connectionLimits {
// Enough that a few stuck clients leave most workers free; the deadlines below free the rest.
constexpr int kWorkers = 32;
// One read or write waiting for the peer, and the wait for the next request on a kept-alive connection.
constexpr std::chrono::seconds kIoTimeout{5};
constexpr std::chrono::seconds kKeepAliveTimeout{5};
constexpr std::size_t kRequestsPerConnection = 100;
// A request, head and body, must arrive within kGrace plus its size at kMinBytesPerSecond: a real
// client sends its head at once and its body far faster; a dribbling one is cut off after kGrace.
// The TLS handshake gets kGrace too.
constexpr std::chrono::seconds kGrace{10};
constexpr std::uint64_t kMinBytesPerSecond = 64 * 1024;
// Request line and headers together; httplib bounds single lines, not how many there are.
constexpr std::uint64_t kMaxHead = 64 * 1024;
// After an answer that leaves a body unread, what the client still sends is read and dropped this
// long, so that closing does not reset the connection before the client has read the answer.
constexpr std::chrono::seconds kLinger{2};
} // namespace connectionLimits

// The emulator's server, plain or (given a certificate and its key) TLS, serving connections under
// connectionLimits. A request body is cut off at the server's payload maximum however it is sent,
// chunked or without a length included, which httplib only checks against Content-Length.
std::unique_ptr<httplib::Server> makeGuardedServer();
std::unique_ptr<httplib::Server> makeGuardedServer(X509 *certificate, EVP_PKEY *key);

// The request a guarded server is serving on the calling thread, for the server's hooks, which run
// between the head of a request and its body. Elsewhere these do nothing.
namespace currentRequest {
// A body longer than bytes fails to read (and the connection closes after the answer).
void limitBody(std::uint64_t bytes);
// Whether the body failed to read because it went over its limit.
bool bodyOverLimit();
// Closes the connection after this answer, reading and dropping whatever the client still sends.
void closeAfterAnswer();
} // namespace currentRequest
