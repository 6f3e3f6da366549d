#pragma once
// The answer of a download request: the address the browser fetches the file from.
// Reads from any object: an answer without a text address is one the screen says it
// could not open, not a failed request.

#include <QJsonObject>
#include <QString>
#include <optional>

class PurchasedDownload {
public:
    static PurchasedDownload fromJson(const QJsonObject &json);

    // The text under `data`; none when it is missing or not a text.
    std::optional<QString> address() const { return m_address; }

    friend bool operator==(const PurchasedDownload &, const PurchasedDownload &) = default;

private:
    std::optional<QString> m_address;
};
