#include "StatusMap.h"

#include "ApiTransport.h"

#include <array>
#include <iterator>

namespace {

using enum StatusOutcome;
using enum StatusLine;

// A row covers one status code (code != 0), or one status class, or (both 0) whatever no
// earlier row took: the classes 100 and 300 and the invalid -1. The first row that covers
// the status holds.
struct StatusRow {
    int code;
    int statusClass;
    // By ApiMachine: Get, Post, Login, Register.
    std::array<StatusRule, 4> rules;
};

// clang-format off
constexpr StatusRow kStatusRows[] = {
    //  code class   Get                      Post                    Login                     Register
    {401, 0,   {{{BodyMessage, None},   {SignInText, None},     {SignInText, Excerpt},    {ReasonInData, None}}}},
    {403, 0,   {{{BodyMessage, None},   {SignInText, None},     {SignInText, Excerpt},    {ReasonInData, None}}}},
    {0,   200, {{{Answer, GetOk},       {Answer, None},         {Answer, LoginOk},        {Answer, None}}}},
    {0,   400, {{{BodyMessage, None},   {BodyMessage, PostOther}, {SignInText, Excerpt},  {ReasonInData, None}}}},
    {0,   500, {{{ErrorRecord, Excerpt}, {BodyMessage, PostOther}, {SignInText, None},    {Other, None}}}},
    {0,   0,   {{{ErrorRecord, Excerpt}, {BodyMessage, PostOther}, {StatusText, LoginOther}, {Other, None}}}},
};
// clang-format on

} // namespace

StatusRule StatusMap::rule(ApiMachine machine, int statusCode) {
    const int statusClass = ApiTransport::statusClass(statusCode);
    const auto index = std::size_t(machine);
    for (const StatusRow &row : kStatusRows) {
        const bool covers =
            row.code != 0 ? row.code == statusCode : row.statusClass == statusClass || row.statusClass == 0;
        if (covers)
            return row.rules[index];
    }
    return std::end(kStatusRows)[-1].rules[index]; // not reached: the last row covers all
}
