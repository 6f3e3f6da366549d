#pragma once

#include <QJsonArray>
#include <QJsonObject>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// A scripted misbehaviour for the next requests that match it.
struct Fault {
    int id = 0;
    std::string pathPrefix; // empty: every path
    std::string method;     // empty: every method
    int remaining = 1;
    int delayMs = 0;
    bool drop = false; // close the connection without an answer
    int status = 0;    // 0: answer normally (after the delay)
    std::string body;
    std::string contentType;
    // Handle the request first, then misbehave: the work is done but its answer is lost or wrong.
    bool after = false;

    QJsonObject toJson() const;
};

// The faults scripted through the control surface, consumed in the order they were added.
class FaultPlan {
public:
    // Reads a fault from its control-surface form; on a wrong shape returns nothing and sets error.
    static std::optional<Fault> fromJson(const QJsonObject &json, QString *error);

    int add(Fault fault);
    // Takes one use of the first fault that matches the request, if any.
    std::optional<Fault> take(const std::string &method, const std::string &path);
    QJsonArray list() const;
    int clear();

    // Waits, but returns early once shutdown() was called; false then.
    bool sleep(int milliseconds);
    void shutdown();

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    int m_nextId = 1;
    std::vector<Fault> m_faults;
};
