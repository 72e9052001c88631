// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A format's messages, one for each of its result codes. The codes are a
// scoped enumeration numbered from 0 up to a last enumerator Count; the table
// is built at compile time from (code, message) pairs that must name every
// code once, in the order of their numbers, so that a code without a message
// or a message without a code does not compile. A number between codes that
// nothing gives is an enumerator too, so that the numbers shown stay as they are.

#include <array>
#include <cstddef>
#include <string_view>
#include <type_traits>

template <typename Code>
concept ResultCodeEnumeration =
    std::is_enum_v<Code> && !std::is_convertible_v<Code, int> && requires {
    Code::Count;
};

template <ResultCodeEnumeration Code>
inline constexpr std::size_t kResultCodeCount = static_cast<std::size_t>(Code::Count);

template <ResultCodeEnumeration Code> struct TCodeMessage {
    Code code;
    std::string_view message;
};

// Whether entry i names code i, for every entry.
template <ResultCodeEnumeration Code, std::size_t N>
constexpr bool FollowsCodeOrder(const TCodeMessage<Code> (&entries)[N]) {
    for (std::size_t i = 0; i < N; ++i)
        if (static_cast<std::size_t>(entries[i].code) != i) return false;
    return true;
}

template <ResultCodeEnumeration Code> class TCodeMessages {
  public:
    // One entry for each code: any other count is no constructor at all.
    template <std::size_t N>
    requires(N == kResultCodeCount<Code>) consteval TCodeMessages(
        const TCodeMessage<Code> (&entries)[N]) {
        // Throwing is not a constant expression: a table out of order does not compile.
        if (!FollowsCodeOrder(entries))
            throw "the messages must follow the codes in the order of their numbers";
        for (std::size_t i = 0; i < N; ++i)
            messages_[i] = entries[i].message;
    }

    constexpr std::string_view operator[](Code code) const {
        auto index = static_cast<std::size_t>(code);
        return index < messages_.size() ? messages_[index] : std::string_view{};
    }

  private:
    std::array<std::string_view, kResultCodeCount<Code>> messages_{};
};
