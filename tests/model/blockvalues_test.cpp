// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/blocktypes.h"
#include "model/blockvalues.h"
#include "model/textnumbers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <random>

namespace {

// Builds a record text with kFieldSeparator between parts, none before the first part and none
// after the last.
std::string Joined(std::initializer_list<std::string_view> parts) {
    std::string text;
    bool first = true;
    for (std::string_view part : parts) {
        if (!first) text += kFieldSeparator;
        text += part;
        first = false;
    }
    return text;
}

TEST(FormatDisplayText, WidthPrecisionAndHex) {
    EXPECT_EQ(FormatDisplayText("  Jump to block %4.4d", {7}), "  Jump to block 0007");
    // Precision pads with zeros after the sign, so -5 gives "-0005".
    EXPECT_EQ(FormatDisplayText("%4.4d", {-5}), "-0005");
    // Hex comes out upper case, and a width without precision pads with blanks, as %2x of 5 giving
    // " 5" shows.
    EXPECT_EQ(FormatDisplayText("A :%2.2x  BC :%4.4x", {0xab, 0x1f}), "A :AB  BC :001F");
    EXPECT_EQ(FormatDisplayText("IM:%1x", {2}), "IM:2");
    EXPECT_EQ(FormatDisplayText("ID:%2x", {5}), "ID: 5");
    // A % not followed by a conversion stays as written.
    EXPECT_EQ(FormatDisplayText("100% sure %d", {3}), "100% sure 3");
}

TEST(FormatDisplayText, SanitizesTextArguments) {
    std::string withZero("a\tb", 3);
    withZero += '\0';
    withZero += "c\rd";
    // The tab and the embedded '\0' become '?', while '\r' is kept.
    EXPECT_EQ(FormatDisplayText("\"%s\"", {withZero}), "\"a?b?c\rd\"");
    EXPECT_EQ(FormatDisplayText("%s", {'x'}), "x");
    // Missing arguments give 0 for %d and nothing for %s.
    EXPECT_EQ(FormatDisplayText("%d,%s", {}), "0,");
}

TEST(ParseBlockValues, ReadsNameAndInfo) {
    std::string format = BlockTypeFormat(btProgramLineHeader);
    auto parsed = ParseBlockValues(format, Joined({"PROGR \"game\" LINE 10", "Prog:120;  Vars:30"}));
    ASSERT_TRUE(parsed.ok);
    EXPECT_EQ(parsed.values, (TBlockValues{"game", "10", "120", "30"}));
}

TEST(ParseBlockValues, NameQuotesAreSplitAtTheLastLiteral) {
    struct Case {
        const char* text;
        const char* name; // nullptr: the text does not fit
    };
    // The name ends at the last closing quote and following literal from which the rest still
    // parses as the two numbers. When no such place exists, the text does not fit.
    const Case cases[] = {
        {"BYTES \"a\"b\" CODE 32768,100", "a\"b"},
        {"BYTES \"a\" CODE 1\" CODE 32768,100", "a\" CODE 1"}, // the literal itself in the name
        {"BYTES \"\"\" CODE 32768,100", "\""},
        {"BYTES \"\" CODE 32768,100", ""},
        {"BYTES \"a\" CODE 32768,100\"", nullptr}, // the literal's last place leaves no numbers
        {"BYTES \"a CODE 32768,100", nullptr},
    };
    for (const Case& c : cases) {
        auto parsed = ParseBlockValues(BlockTypeFormat(btCodeHeader), c.text);
        EXPECT_EQ(parsed.ok, c.name != nullptr) << c.text;
        if (c.name && parsed.ok) EXPECT_EQ(parsed.values, (TBlockValues{c.name, "32768", "100"})) << c.text;
    }
}

TEST(ParseBlockValues, EmptyTextValues) {
    // An empty info text: the record holds the name alone.
    auto version = ParseBlockValues(BlockTypeFormat(btVersionInfo), "  Version");
    EXPECT_TRUE(version.ok);
    EXPECT_EQ(version.values, TBlockValues{""});
    // An empty name value and an empty info value.
    auto both = ParseBlockValues(BlockTypeFormat(btCaptionYesNo), "  ");
    EXPECT_TRUE(both.ok);
    EXPECT_EQ(both.values, (TBlockValues{"", ""}));
    auto quoted = ParseBlockValues(BlockTypeFormat(btText), Joined({"  Text", "\"\""}));
    EXPECT_TRUE(quoted.ok);
    EXPECT_EQ(quoted.values, TBlockValues{""});
}

TEST(ParseBlockValues, LastTextTakesTheRest) {
    // The last %s takes the rest unchanged, quotes and trailing blank included.
    auto parsed = ParseBlockValues(BlockTypeFormat(btFileType), Joined({"FILE TYPE", "a; b \"c\" "}));
    ASSERT_TRUE(parsed.ok);
    EXPECT_EQ(parsed.values, TBlockValues{"a; b \"c\" "});
}

TEST(ParseBlockValues, Failures) {
    struct Case {
        std::string_view format;
        std::string_view text;
        TBlockValues gathered;
    };
    // gathered holds the values parsed before parsing stops. They stay in the result even though
    // ok is false.
    const Case cases[] = {
        {"Len:%d", "Len:", {}},                          // no digits
        {"Len:%d", "Len:12345678901", {}},               // more than 10 characters
        {"%x", "12345", {}},                             // more than 4 hex digits
        {"Flag:%d;  Parity:%d", "Flag:1;  Parity:x", {"1"}}, // values so far are kept
        {"\"%s\"", "\"abc", {}},                         // closing literal missing
        {"%d ms", "1000", {"1000"}},                     // format not consumed
        {"%c", "a", {}},                                 // unknown specifier
        {"Len:%d", "Len:5 extra", {"5"}},                // text not consumed
    };
    for (const Case& c : cases) {
        auto parsed = ParseBlockValues(c.format, c.text);
        EXPECT_FALSE(parsed.ok) << c.format << " / " << c.text;
        EXPECT_EQ(parsed.values, c.gathered) << c.format << " / " << c.text;
        // BlockValuesFit and ParseJoinedBlockValues must refuse the same inputs that
        // ParseBlockValues does.
        EXPECT_FALSE(BlockValuesFit(c.format, c.text)) << c.format << " / " << c.text;
        std::string joined;
        EXPECT_FALSE(ParseJoinedBlockValues(c.format, c.text, joined)) << c.format << " / " << c.text;
    }
}

TEST(ParseBlockValues, FormatsLongerThanAnyBlockTypesRoundTrip) {
    // 60 specifiers and as many literals: more parts than any block type's format has.
    std::string format = "start";
    TBlockArgs args;
    TBlockValues values;
    // Even i use ";%x" with i + 160 and odd i use ",%d" with i * 7, so the text starts
    // "start;A0,7;A2,21".
    for (int i = 0; i < 60; ++i) {
        format += i % 2 ? ",%d" : ";%x";
        args.emplace_back(i % 2 ? std::int64_t{i * 7} : std::int64_t{i + 160});
        values.push_back(i % 2 ? std::to_string(i * 7) : HexText(i + 160, 1));
    }
    std::string text = FormatDisplayText(format, args);
    TParsedValues parsed = ParseBlockValues(format, text);
    ASSERT_TRUE(parsed.ok) << text;
    EXPECT_EQ(parsed.values, values);
    // Formatting the parsed values must give back the same text.
    EXPECT_EQ(FormatBlockValues(values, format).text, text);
}

TEST(ParseBlockValues, HexIsUpperCasedAndBlanksSkipped) {
    // The blank before a hex value is skipped, and lower-case digits come back upper case.
    auto parsed = ParseBlockValues("A :%2.2x  F :%2.2x", "A : ff  F :0a");
    ASSERT_TRUE(parsed.ok);
    EXPECT_EQ(parsed.values, (TBlockValues{"FF", "0A"}));
    std::string joined;
    ASSERT_TRUE(ParseJoinedBlockValues("A :%2.2x  F :%2.2x", "A : ff  F :0a", joined));
    EXPECT_EQ(joined, std::string("FF") + kValueSeparator + "0A");
}

TEST(FormatBlockValues, InsertsValuesAsWritten) {
    // Values go in as written: "0012" keeps its zeros, since the text of a %d value is not
    // re-formatted.
    auto formatted = FormatBlockValues({"0012", "name"}, "Loop %d \"%s\"");
    ASSERT_TRUE(formatted.ok);
    EXPECT_EQ(formatted.text, "Loop 0012 \"name\"");
    EXPECT_EQ(FormatBlockValues({"-3"}, "%d").text, "-3");
    EXPECT_TRUE(FormatBlockValues({}, "FILE INFO").ok);
    EXPECT_EQ(FormatBlockValues({"5"}, "100% %d").text, "100% 5");
}

TEST(FormatBlockValues, Failures) {
    // Values must match their specifier: digits for %d, hex digits for %x, and never empty.
    EXPECT_FALSE(FormatBlockValues({"12a"}, "%d").ok);
    EXPECT_FALSE(FormatBlockValues({"G1"}, "%x").ok);
    EXPECT_FALSE(FormatBlockValues({""}, "%d").ok);
    EXPECT_FALSE(FormatBlockValues({"1"}, "%d %d").ok);    // a value missing
    EXPECT_FALSE(FormatBlockValues({"1", "2"}, "%d").ok);  // a value left over
    EXPECT_FALSE(FormatBlockValues({"1"}, "%4.4").ok);     // no conversion letter
}

TEST(BlockValueText, SplitAndJoin) {
    // An empty text splits into one empty value, not none, and empty values between separators are
    // kept.
    EXPECT_EQ(SplitBlockValues(""), TBlockValues{""});
    EXPECT_EQ(SplitBlockValues(std::string("a\1\1b")), (TBlockValues{"a", "", "b"}));
    EXPECT_EQ(JoinBlockValues({"a", "", "b"}), std::string("a\1\1b"));
}

// Random valid values for one specifier.
std::string RandomValue(char kind, std::mt19937& random) {
    // pick includes both ends of its range.
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    switch (kind) {
    // Gives 1 to 9 digits with leading zeros allowed and a minus sign one time in eight, which
    // stays within the 10-character %d limit.
    case 'd': {
        std::string digits;
        int count = pick(1, 9);
        for (int i = 0; i < count; ++i) digits += static_cast<char>('0' + pick(0, 9));
        if (pick(0, 7) == 0) digits.insert(0, 1, '-');
        return digits;
    }
    case 'x': {
        // At most 4 digits, the hex limit the parser keeps.
        static const char hex[] = "0123456789ABCDEF";
        std::string digits;
        int count = pick(1, 4);
        for (int i = 0; i < count; ++i) digits += hex[pick(0, 15)];
        return digits;
    }
    default: {
        // The alphabet has quotes, high bytes and '\r' but no tab or '\0'. Formatting would turn
        // those into '?', and the round trip would then not match.
        static const std::string alphabet =
            "abcXYZ 019\"-.,:()$#*\xA9\xB4\xE9\xFF\r";
        std::string text;
        int count = pick(0, 12); // empty texts included
        for (int i = 0; i < count; ++i)
            text += alphabet[static_cast<std::size_t>(pick(0, static_cast<int>(alphabet.size()) - 1))];
        return text;
    }
    }
}

// The kinds of the specifiers of a format, in order.
std::string SpecifierKinds(std::string_view format) {
    std::string kinds;
    // Stops one short of the end, since a % needs a following character.
    for (std::size_t i = 0; i + 1 < format.size(); ++i) {
        if (format[i] != '%') continue;
        std::size_t end = i + 1;
        // Letters, digits and '.' are taken, and the last one taken is the kind. So "%4.4x" gives
        // 'x', and a % followed by a blank gives nothing.
        while (end < format.size() && std::string_view(".0123456789dsx").find(format[end]) !=
                                          std::string_view::npos)
            ++end;
        if (end > i + 1) kinds += format[end - 1];
        // Moves to the specifier's last character so that the loop's ++i steps past it.
        i = end - 1;
    }
    return kinds;
}

TEST(BlockValueCodec, EveryFormatRoundTripsRandomValues) {
    // The fixed seed repeats the same values on every run.
    std::mt19937 random(20261213);
    for (int type = 0; type < kBlockTypeCount; ++type) {
        std::string format = BlockTypeFormat(BlockTypeOfNumber(type));
        std::string kinds = SpecifierKinds(format);
        for (int round = 0; round < 60; ++round) {
            TBlockValues values;
            for (char kind : kinds) values.push_back(RandomValue(kind, random));
            auto formatted = FormatBlockValues(values, format);
            ASSERT_TRUE(formatted.ok) << "type " << type;
            // A record stores name + 0 + info only when the info text is non-empty.
            std::string text = formatted.text;
            // Formatting with empty info ends in a separator that a stored record would not have.
            if (!text.empty() && text.back() == kFieldSeparator) text.pop_back();
            auto parsed = ParseBlockValues(format, text);
            ASSERT_TRUE(parsed.ok) << "type " << type << " text " << text;
            ASSERT_EQ(parsed.values, values) << "type " << type;
            ASSERT_TRUE(BlockValuesFit(format, text)) << "type " << type << " text " << text;
            // joined starts non-empty so the check shows ParseJoinedBlockValues replaces it rather
            // than appending to it.
            std::string joined = "left over";
            ASSERT_TRUE(ParseJoinedBlockValues(format, text, joined)) << "type " << type;
            ASSERT_EQ(joined, JoinBlockValues(values)) << "type " << type;
        }
    }
}

TEST(BlockValueCodec, NumbersIgnoreTheLocale) {
    const char* old = std::setlocale(LC_ALL, nullptr);
    // The current locale name is saved so it can be restored at the end.
    std::string saved = old ? old : "C";
    // A locale with digit grouping, where one is installed.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    // Numbers have no grouping separators and hex stays upper case, whatever the locale.
    EXPECT_EQ(FormatDisplayText("%d", {1234567}), "1234567");
    EXPECT_EQ(FormatDisplayText("%4.4x", {0xBEEF}), "BEEF");
    std::setlocale(LC_ALL, saved.c_str());
}

} // namespace
