#pragma once

#include "apicall.h"

#include <httplib.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

using ApiHandler = std::function<Reply(ApiCall &)>;

// The seam between the HTTP server and the endpoint files. Every route but the control surface
// is written to the request journal and may be hit by a scripted fault before its handler runs.
// API handlers get the viewer and the decoded body, and run under the database lock.
class Router {
public:
    Router(httplib::Server &server, EmulatorContext &context);

    // An endpoint under /api; the path is literal, e.g. "/way/all" or "/logs/data/".
    void api(const std::string &method, const std::string &path, Access access, ApiHandler handler);
    // A route outside /api (media files); the pattern is a regular expression over the path.
    void route(const std::string &method, const std::string &pattern, httplib::Server::Handler handler);
    // A control-surface route: neither journaled nor faulted.
    void control(const std::string &method, const std::string &pattern, httplib::Server::Handler handler);
    // Must come last: answers every other request with 404, or 405 when only the method is wrong.
    void finish();

    EmulatorContext &context() { return m_context; }

private:
    void add(const std::string &method, const std::string &pattern, httplib::Server::Handler handler);
    httplib::Server::Handler observed(httplib::Server::Handler handler);
    void fallback(const httplib::Request &request, httplib::Response &response) const;

    struct Known {
        std::string method;
        std::regex pattern;
    };

    httplib::Server &m_server;
    EmulatorContext &m_context;
    std::vector<Known> m_known;
};
