#pragma once

#include <httplib.h>

#include <cstdint>

// The largest request body each endpoint takes; larger ones are answered 413 {"detail": ...} and
// never stored. The table is in bodylimits.cpp.
std::uint64_t bodyLimit(const httplib::Request &request);

// Sets the server's payload maximum to the largest limit and refuses bodies over theirs: by the
// declared length before the body is read, or while reading one sent without a length.
void enforceBodyLimits(httplib::Server &server);
