#pragma once
// The bounds a purchase's price and a bought file's size must keep. Neither is shown, but
// a value past them means the answer is not what the library thinks it is, and nothing
// is shown from an answer that would be a wrong total or size anywhere.

#include "RecordError.h"

#include <QLatin1StringView>
#include <QtGlobal>
#include <optional>

namespace PurchaseAmounts {

// A price in the currency's major units; beyond a billion it is no price of a drive.
inline constexpr double kMaxPrice = 1e9;
// A file beyond a pebibyte is no recording.
inline constexpr qint64 kMaxFileSize = qint64(1) << 50;

// The error for a price outside [0, kMaxPrice] (NaN included); none for a good one.
std::optional<RecordError> priceError(QLatin1StringView key, double price);
// The error for a size outside [0, kMaxFileSize]; none for a good one.
std::optional<RecordError> sizeError(QLatin1StringView key, qint64 size);

} // namespace PurchaseAmounts
