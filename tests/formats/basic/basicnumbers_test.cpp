// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/basic/basicnumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

struct EncodeCase {
    double value;
    TSpectrumNumber bytes;
};

// Whole numbers within ±65535 take the integer form {0, sign, low, high, 0}, with sign byte 255
// for negatives, as -1 gives {0, 255, 255, 255, 0}. Other values take the float form: exponent
// byte first, then the mantissa with its top bit replaced by the sign. For example, 1.5 = 0.75·2^1
// gives exponent 128+1 = 129 and mantissa 0xC0, whose cleared top bit leaves 64. Values of 65536
// and above switch to the float form.
TEST(SpectrumNumbers, EncodesTheKnownValues) {
    const EncodeCase cases[] = {
        {-1, {0, 255, 255, 255, 0}},
        {0.5, {128, 0, 0, 0, 0}},
        {1.5, {129, 64, 0, 0, 0}},
        {65535, {0, 0, 255, 255, 0}},
        {-65535, {0, 255, 1, 0, 0}},
        {65536, {145, 0, 0, 0, 0}},
        {0.1, {125, 76, 204, 204, 205}},
        {1E-5, {112, 39, 197, 172, 71}},
        {1E10, {162, 21, 2, 249, 0}},
        {0, {0, 0, 0, 0, 0}},
        {-0.5, {128, 128, 0, 0, 0}},
        // Rounds up to the next power of two: the carry goes into the exponent.
        {0.99999999999, {129, 0, 0, 0, 0}},
        // The smallest exponent held is byte 1, never 0.
        {std::ldexp(1.0, -128), {1, 0, 0, 0, 0}},
    };
    for (const EncodeCase& c : cases) {
        std::optional<TSpectrumNumber> encoded = EncodeSpectrumNumber(c.value);
        ASSERT_TRUE(encoded) << c.value;
        EXPECT_EQ(*encoded, c.bytes) << c.value;
    }
}

// Encoding must fail for magnitudes beyond the range, for values below 2^-128 that do not round up
// to it, and for NaN and infinity.
TEST(SpectrumNumbers, RefusesWhatCannotBeHeld) {
    for (double value :
         {1E39, -1E39, std::ldexp(1.0, -129), std::ldexp(1.5, -129), 1E-40, std::nan(""), HUGE_VAL})
        EXPECT_FALSE(EncodeSpectrumNumber(value)) << value;
}

// The loop steps down by a factor of 0.99 from 2^-128 towards 2^-131. Each value must either be
// refused or encode with a non-zero exponent byte, so rounding near the bottom never produces
// exponent 0.
TEST(SpectrumNumbers, NeverWritesExponentZero) {
    // Just above where numbers can no longer be held.
    for (double value = std::ldexp(1.0, -128); value > std::ldexp(1.0, -131); value *= 0.99) {
        std::optional<TSpectrumNumber> encoded = EncodeSpectrumNumber(value);
        if (encoded) {
            EXPECT_NE((*encoded)[0], 0) << value;
        }
    }
}

// In the integer form, sign byte 255 subtracts 65536 from the 16-bit value: {0, 255, 246, 255} is
// 0xFFF6 - 65536 = -10, and {0, 255, 0, 0} is -65536. The case {0, 0, 0, 0, 1} is expected as a
// float, with exponent -128 and the mantissa's top bit set, giving 0x80000001·2^-160.
TEST(SpectrumNumbers, DecodesBothForms) {
    struct DecodeCase {
        TSpectrumNumber bytes;
        double value;
        int form;
    };
    const DecodeCase cases[] = {
        {{0, 0, 10, 0, 0}, 10, snfInteger},
        {{0, 255, 246, 255, 0}, -10, snfInteger},
        {{0, 255, 0, 0, 0}, -65536, snfInteger},
        {{0, 7, 10, 0, 0}, 0, snfInteger}, // another sign byte counts as 0
        {{129, 64, 0, 0, 0}, 1.5, snfFloat},
        {{131, 32, 0, 0, 0}, 5, snfFloat},
        {{128, 128, 0, 0, 0}, -0.5, snfFloat},
        {{0, 0, 0, 0, 1}, std::ldexp(0x80000001u, -160), snfFloat},
    };
    for (const DecodeCase& c : cases) {
        TDecodedNumber decoded = DecodeSpectrumNumber(c.bytes);
        EXPECT_EQ(decoded.form, c.form);
        EXPECT_EQ(decoded.value, c.value);
    }
    // Fewer than five bytes (here none) decode to the form snfNone.
    EXPECT_EQ(DecodeSpectrumNumber(std::span<const std::uint8_t>()).form, snfNone);
}

// The texts are those of the values the five bytes hold (1/3 is held as 0.33333333349).
TEST(SpectrumNumbers, FormatsAsTheListingShowsThem) {
    struct FormatCase {
        double value;
        const char* text;
    };
    // The expected texts show at most ten significant digits, rounded, as 3.14159265358979 becomes
    // "3.141592653". Very large and very small values use E notation without a plus sign or
    // leading zeros, while 0.0001 is still written in full.
    const FormatCase cases[] = {
        {1E-5, "1E-5"},
        {1.5E-5, "1.5E-5"},
        {1E10, "1E10"},
        {1E38, "1E38"},
        {0.1, "0.1"},
        {1.0 / 3, "0.3333333334"},
        {2.0 / 3, "0.6666666667"},
        {123456789, "123456789"},
        {-0.25, "-0.25"},
        {0.0001, "0.0001"},
        {99999.5, "99999.5"},
        {-1, "-1"},
        {70000, "70000"},
        {3.14159265358979, "3.141592653"},
    };
    for (const FormatCase& c : cases) {
        std::optional<TSpectrumNumber> encoded = EncodeSpectrumNumber(c.value);
        ASSERT_TRUE(encoded);
        EXPECT_EQ(FormatSpectrumNumber(*encoded), c.text) << c.value;
    }
    // A whole number kept in the floating form shows as a whole number.
    EXPECT_EQ(FormatSpectrumNumber(TSpectrumNumber{131, 32, 0, 0, 0}), "5");
}

// The generator is seeded with 7 for repeatable runs. Each random float-form value must survive
// exact text, then parse, then encode with its bytes unchanged; the count of floats checked must
// end above zero.
TEST(SpectrumNumbers, ExactTextReadsBackToTheSameBytes) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> byte(0, 255);
    int floats = 0;
    for (int i = 0; i < 20000; ++i) {
        TSpectrumNumber bytes{
            static_cast<std::uint8_t>(byte(random)), static_cast<std::uint8_t>(byte(random)),
            static_cast<std::uint8_t>(byte(random)), static_cast<std::uint8_t>(byte(random)),
            static_cast<std::uint8_t>(byte(random) | 1)};
        if (bytes[0] == 0) continue; // exponent 0 cannot come back
        std::optional<std::string> text = ExactSpectrumNumberText(bytes);
        ASSERT_TRUE(text);
        std::optional<double> value = ParseNumberLiteral(*text);
        ASSERT_TRUE(value) << *text;
        EXPECT_EQ(EncodeSpectrumNumber(*value), bytes) << *text;
        ++floats;
    }
    EXPECT_GT(floats, 0);
    // Forms no text can give back.
    EXPECT_FALSE(ExactSpectrumNumberText(TSpectrumNumber{131, 32, 0, 0, 0}));
    EXPECT_FALSE(ExactSpectrumNumberText(TSpectrumNumber{0, 255, 0, 0, 0}));
    EXPECT_EQ(ExactSpectrumNumberText(TSpectrumNumber{0, 255, 255, 255, 0}), "-1");
}

// A leading minus is accepted but a leading plus is not. Empty text, an exponent without digits,
// hexadecimal, inf, nan, a second decimal point and trailing spaces are all refused.
TEST(SpectrumNumbers, ParsesOnlyLiterals) {
    EXPECT_EQ(ParseNumberLiteral("1.5"), 1.5);
    EXPECT_EQ(ParseNumberLiteral(".5"), 0.5);
    EXPECT_EQ(ParseNumberLiteral("1E+2"), 100);
    EXPECT_EQ(ParseNumberLiteral("-3"), -3);
    for (const char* text : {"", "-", ".", "1E", "inf", "nan", "0x10", "--1", "+1", "1.2.3", "1 "})
        EXPECT_FALSE(ParseNumberLiteral(text)) << text;
}

} // namespace
