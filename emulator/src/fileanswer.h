#pragma once

#include <QString>

#include <cstddef>
#include <functional>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

// Answers a request with a file from disk, with byte ranges: 206 for a range, 416 (with
// "Content-Range: bytes */size") for one that starts past the end. onLastByte, when given, runs
// once the file's last byte has been written to the client in this answer, whatever ranges were
// asked; it runs on the server's thread after the handler has returned.
void answerWithFile(const httplib::Request &request, httplib::Response &response, const QString &path,
                    const char *contentType, std::function<void()> onLastByte = {});
