#pragma once

#include <QJsonArray>
#include <QJsonObject>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace httplib {
struct Request;
}

// What the emulator received, for tests to read back: method, path, query, headers and body of
// every request outside the control surface, in arrival order.
class RequestJournal {
public:
    // Bodies beyond this size are cut; the entry keeps the full size.
    static constexpr std::size_t kMaxBody = 1024 * 1024;

    // Returns the sequence number of the entry.
    std::int64_t record(const httplib::Request &request);
    void markFault(std::int64_t sequence, int faultId);

    // Entries whose path starts with pathPrefix and whose sequence is greater than after.
    QJsonArray entries(const std::string &pathPrefix, std::int64_t after) const;
    int clear();

private:
    mutable std::mutex m_mutex;
    std::int64_t m_next = 1;
    std::vector<QJsonObject> m_entries;
};
