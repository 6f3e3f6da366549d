// Two sources with the same file-private names, compiled in one batch (see second.cpp).
#include "common/FilePrivate.h"

namespace {
namespace LORVANS_UNITY_ID {

constexpr int kBase = 10;

struct Counter {
    int step = 1;
};

int value() {
    return kBase + Counter{}.step;
}

} // namespace LORVANS_UNITY_ID
} // namespace

int firstValue() {
    return LORVANS_UNITY_ID::value();
}
