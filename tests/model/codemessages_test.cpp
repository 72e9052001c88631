// SPDX-License-Identifier: GPL-3.0-or-later
// The tie between a format's result codes and its messages is checked by the
// compiler: these assertions hold the tie to that promise.

#include "model/codemessages.h"
#include "model/formatcontract.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace {

enum class TSampleResult : int {
    Ok = 0,
    TooShort = 1,
    Broken = 2,
    Count,
};

// Whether a table of count entries can be built for Code at all.
template <typename Code, std::size_t count>
constexpr bool kBuilds =
    std::is_constructible_v<TCodeMessages<Code>, const TCodeMessage<Code> (&)[count]>;

static_assert(kBuilds<TSampleResult, 3>);
static_assert(!kBuilds<TSampleResult, 2>, "a code without a message must not compile");
static_assert(!kBuilds<TSampleResult, 4>, "a message without a code must not compile");

// A table of the right size whose entries do not follow the codes is refused
// while the table is built (the constructor is consteval).
constexpr TCodeMessage<TSampleResult> kSwapped[] = {{TSampleResult::Ok, ""},
                                                    {TSampleResult::Broken, "Broken!"},
                                                    {TSampleResult::TooShort, "Short!"}};
constexpr TCodeMessage<TSampleResult> kRepeated[] = {{TSampleResult::Ok, ""},
                                                     {TSampleResult::TooShort, "Short!"},
                                                     {TSampleResult::TooShort, "Broken!"}};
static_assert(!FollowsCodeOrder(kSwapped));
static_assert(!FollowsCodeOrder(kRepeated));

// Only scoped enumerations with a Count take a message table.
enum TUnscopedResult : int { unscopedOk = 0, unscopedCount };
enum class TUncountedResult : int { Ok = 0 };
static_assert(!ResultCodeEnumeration<TUnscopedResult>);
static_assert(!ResultCodeEnumeration<TUncountedResult>);

// A result code comes from a format's enumeration, never from a bare number,
// a block type or a file type.
static_assert(std::is_convertible_v<TSampleResult, TResultCode>);
static_assert(!std::is_convertible_v<int, TResultCode>);
static_assert(!std::is_convertible_v<TBlockTypeId, TResultCode>);
static_assert(!std::is_convertible_v<TFileTypeId, TResultCode>);

constexpr TCodeMessages<TSampleResult> kSampleMessages({
    {TSampleResult::Ok, ""},
    {TSampleResult::TooShort, "Unexpected end of file!"},
    {TSampleResult::Broken, "Bad signature!"},
});

TEST(CodeMessages, EachCodeKeepsItsNumberAndMessage) {
    const struct {
        TSampleResult code;
        int number;
        std::string_view message;
    } cases[] = {
        {TSampleResult::Ok, 0, ""},
        {TSampleResult::TooShort, 1, "Unexpected end of file!"},
        {TSampleResult::Broken, 2, "Bad signature!"},
    };
    for (const auto& c : cases) {
        TResultCode code = c.code;
        EXPECT_EQ(code.Number(), c.number);
        EXPECT_EQ(kSampleMessages[c.code], c.message);
    }
    EXPECT_EQ(TResultCode(TSampleResult::Ok), TResultCode());
}

} // namespace
