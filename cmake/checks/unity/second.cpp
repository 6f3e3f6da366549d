// The names of first.cpp again, with other values: each source must reach its own.
#include "common/FilePrivate.h"

namespace {
namespace LORVANS_UNITY_ID {

constexpr int kBase = 20;

struct Counter {
    int step = 2;
};

int value() {
    return kBase + Counter{}.step;
}

} // namespace LORVANS_UNITY_ID
} // namespace

int secondValue() {
    return LORVANS_UNITY_ID::value();
}
