/*
 * Pins down how loosely typed values are converted to numbers and text, how text is trimmed,
 * cased, cut and quoted, how JSON is read and written, and which sequences the random generator
 * gives. Most tests walk a table of inputs and expected results, with a trace that names the
 * failing row. The JSON reading tests share one table, parse_cases(), so that the plain, reporting
 * and file readers are held to the same verdict on the same bytes. Tests share only constants and
 * table builders, and those that need files make their own temporary folder, so they can run in
 * any order.
 */
#include "core/json_parse.h"
#include "core/values.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using quelvar::values::Bom;
using quelvar::values::ordered_json;
namespace values = quelvar::values;

// The ends of the 64-bit range matter because a double cannot hold kInt64Max: the nearest one is
// 2^63, one past it.
constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();
constexpr double kInf = std::numeric_limits<double>::infinity();
// NaN compares unequal to itself, so it can stand as an input in the tables but not as an expected
// double checked with EXPECT_EQ.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Binary is a kind the library can hold but JSON text cannot spell, so it has to be built in code.
ordered_json binary_value() { return ordered_json::binary({1, 2, 3}); }

// Truth depends on zero and emptiness, not on what a text says: "0", "false" and a single space
// are true because they have characters. An array holding one null is true because it has an
// element. NaN is true since it does not equal zero. Binary counts as false even with three bytes
// in it.
TEST(ValuesTruthiness, FollowsEmptyAndZeroRule) {
    struct Case {
        const char* name;
        ordered_json value;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"null", nullptr, false},
        {"false", false, false},
        {"true", true, true},
        {"zero", 0, false},
        {"unsigned zero", std::uint64_t{0}, false},
        {"negative int", -1, true},
        {"huge unsigned", std::numeric_limits<std::uint64_t>::max(), true},
        {"real zero", 0.0, false},
        {"negative real zero", -0.0, false},
        {"small real", 1e-300, true},
        {"nan", kNaN, true},
        {"empty text", "", false},
        {"text false", "false", true},
        {"text zero", "0", true},
        {"text space", " ", true},
        {"empty array", ordered_json::array(), false},
        {"array of null", ordered_json::array({nullptr}), true},
        {"empty object", ordered_json::object(), false},
        {"object", ordered_json::object({{"a", 0}}), true},
        {"binary", binary_value(), false},
        {"discarded", ordered_json(ordered_json::value_t::discarded), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(values::is_truthy(c.value), c.expected);
    }
}

// Numbers out of range are clamped and fractions cut toward zero, so 2.9 gives 2 and -2.9 gives
// -2. NaN and the infinities have no nearest whole number and give nothing. Text follows the
// stricter rules of whole-number text: "1.5" gives nothing although the real 1.5 would give 1.
TEST(ValuesToInt, ConvertsEveryKind) {
    struct Case {
        const char* name;
        ordered_json value;
        std::optional<std::int64_t> expected;
    };
    // The real rows sit on the edges of the range. 2^63 is exactly representable as a double but
    // is one too large for the result, and converting it directly would be undefined behaviour in
    // C++, so the range check has to come before the cast. -2^63 is exactly kInt64Min and fits.
    const std::vector<Case> cases = {
        {"int", -42, -42},
        {"int64 min", kInt64Min, kInt64Min},
        {"unsigned in range", std::uint64_t{7}, 7},
        {"unsigned past int64", std::numeric_limits<std::uint64_t>::max(), kInt64Max},
        {"unsigned just past int64", std::uint64_t{9223372036854775808ULL}, kInt64Max},
        {"real truncates down", 2.9, 2},
        {"negative real truncates up", -2.9, -2},
        {"negative fraction to zero", -0.5, 0},
        {"real 2^63 clamps", 9223372036854775808.0, kInt64Max},
        {"real above range clamps", 1e30, kInt64Max},
        {"real -2^63 exact", -9223372036854775808.0, kInt64Min},
        {"real below range clamps", -1e30, kInt64Min},
        {"nan", kNaN, std::nullopt},
        {"inf", kInf, std::nullopt},
        {"minus inf", -kInf, std::nullopt},
        {"true", true, 1},
        {"false", false, 0},
        {"text", " 15 ", 15},
        {"text fraction", "1.5", std::nullopt},
        {"null", nullptr, std::nullopt},
        {"array", ordered_json::array({1}), std::nullopt},
        {"object", ordered_json::object(), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(values::to_int(c.value), c.expected);
    }
}

// White space around the number is dropped, Unicode spaces included, and one sign may stand
// directly before the digits. Text out of range gives nothing, unlike a JSON number, which to_int
// clamps.
TEST(ValuesParseInt, AcceptsOnlySignedDecimalDigits) {
    struct Case {
        std::string text;
        std::optional<std::int64_t> expected;
    };
    // The range is lopsided: 9223372036854775808 is refused while the same digits with a minus are
    // accepted. A parser that reads the digits as a positive number first and negates afterwards
    // would lose the smallest value.
    const std::vector<Case> cases = {
        {"0", 0},
        {"42", 42},
        {"+42", 42},
        {"-42", -42},
        {"007", 7},
        {"  \t12\n", 12},
        {"\u00a012\u3000", 12},
        {"9223372036854775807", kInt64Max},
        {"-9223372036854775808", kInt64Min},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775809", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"+-5", std::nullopt},
        {"--5", std::nullopt},
        {"- 5", std::nullopt},
        {"1 2", std::nullopt},
        {"1.5", std::nullopt},
        {"1.", std::nullopt},
        {"1e3", std::nullopt},
        {"0x10", std::nullopt},
        {"1_000", std::nullopt},
        {"12abc", std::nullopt},
        // Arabic-Indic digits are digits to Unicode but not to stored data.
        {"\u0661\u0662", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(values::parse_int(c.text), c.expected);
    }
}

// Digits may be missing on one side of the point but not on both, so ".5" and "5." are read and
// "." is not. "1e309" exceeds the largest double, about 1.8e308, and gives nothing rather than
// infinity. The words for infinity and NaN are refused too, although standard readers such as
// std::from_chars take them.
TEST(ValuesParseReal, AcceptsDecimalFormsOnly) {
    struct Case {
        std::string text;
        std::optional<double> expected;
    };
    const std::vector<Case> cases = {
        {"1", 1.0},
        {"-2.5", -2.5},
        {"+2.5", 2.5},
        {".5", 0.5},
        {"5.", 5.0},
        {"-.5", -0.5},
        {"1e3", 1000.0},
        {"1E-3", 0.001},
        {"2.5e+2", 250.0},
        {" \t0.1 \u3000", 0.1},
        {"1e308", 1e308},
        {"1e309", std::nullopt},
        {"-1e309", std::nullopt},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {".", std::nullopt},
        {"-", std::nullopt},
        {"e3", std::nullopt},
        {"1e", std::nullopt},
        {"1.5x", std::nullopt},
        {"1 .5", std::nullopt},
        {"--1", std::nullopt},
        {"+-1", std::nullopt},
        {"inf", std::nullopt},
        {"-Infinity", std::nullopt},
        {"INF", std::nullopt},
        {"nan", std::nullopt},
        {"NaN", std::nullopt},
        {"0x1p3", std::nullopt},
        {"1,5", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(values::parse_real(c.text), c.expected);
    }
}

// This needs its own test because -0.0 == 0.0 holds, so the table above could not notice a lost
// sign.
TEST(ValuesParseReal, KeepsSignOfNegativeZero) {
    const auto parsed = values::parse_real("-0.0");
    // Stops the test here when nothing was parsed, since the next line dereferences the result.
    ASSERT_TRUE(parsed.has_value());
    EXPECT_TRUE(std::signbit(*parsed));
}

// Null and arrays give nothing rather than 0.0, so a caller can tell a value that is no number
// from a real zero. The largest unsigned value needs 64 significant bits and a double holds 53, so
// the expected figure is really 2^64, the nearest double.
TEST(ValuesToReal, ConvertsEveryKind) {
    struct Case {
        const char* name;
        ordered_json value;
        std::optional<double> expected;
    };
    const std::vector<Case> cases = {
        {"int", -3, -3.0},
        {"unsigned past int64", std::numeric_limits<std::uint64_t>::max(), 18446744073709551615.0},
        {"real", 2.25, 2.25},
        {"true", true, 1.0},
        {"false", false, 0.0},
        {"text", " 1e2 ", 100.0},
        {"bad text", "abc", std::nullopt},
        {"null", nullptr, std::nullopt},
        {"array", ordered_json::array({1.0}), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(values::to_real(c.value), c.expected);
    }
}

// The text holds the fewest digits that read back to the same double, and a whole number keeps
// ".0" to mark it as a real. Plain notation runs from 0.0001 up to just below 1e16. Outside that
// range the exponent form is used with a sign and at least two exponent digits, so 0.00001 becomes
// "1e-05" and 1e16 becomes "1e+16".
TEST(ValuesRealToText, MatchesShortestReprLayout) {
    struct Case {
        double value;
        std::string expected;
    };
    // The rows come in pairs around each switch of layout: 0.0001 against 0.00001, and
    // 9999999999999998.0 against 1e16. 0.00015000000000000001 is a different double from 0.00015,
    // so all 17 of its digits must survive.
    const std::vector<Case> cases = {
        {0.1, "0.1"},
        {2.5, "2.5"},
        {24.0, "24.0"},
        {100.0, "100.0"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {0.3, "0.3"},
        {1.0 / 3.0, "0.3333333333333333"},
        {0.0001, "0.0001"},
        {0.00015000000000000001, "0.00015000000000000001"},
        {0.00001, "1e-05"},
        {-1.5e-7, "-1.5e-07"},
        {1234567890123456.0, "1234567890123456.0"},
        {9999999999999998.0, "9999999999999998.0"},
        {1e16, "1e+16"},
        {123456789012345678.0, "1.2345678901234568e+17"},
        {9223372036854775808.0, "9.223372036854776e+18"},
        {1e22, "1e+22"},
        {1.5e300, "1.5e+300"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {5e-324, "5e-324"},
        {kInf, "inf"},
        {-kInf, "-inf"},
        {kNaN, "nan"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(values::real_to_text(c.value), c.expected);
    }
}

// Trimming stops at the mark because it counts as a character. In the first line the space behind
// the mark therefore stays, and only the one at the end goes.
TEST(ValuesText, AByteOrderMarkIsTextNotWhiteSpace) {
    EXPECT_EQ(values::trim("\xEF\xBB\xBF K\xC3\xA9y "), "\xEF\xBB\xBF K\xC3\xA9y");
    EXPECT_EQ(values::to_lower("\xEF\xBB\xBFK\xC3\x89Y"), "\xEF\xBB\xBFk\xC3\xA9y");
    // The literals are split after \xBF because a hex escape swallows all hex digits that follow:
    // joined to the A, or to the a, it would be read as one oversized escape.
    EXPECT_EQ(values::trim_lower(" \xEF\xBB\xBF" "A\xC3\x89 "), "\xEF\xBB\xBF" "a\xC3\xA9");
}

// The unit replaced is the broken sequence, not the byte: E2 82 is the start of one three-byte
// character and gives one mark, while FF and FE can start nothing and give one each. E9 also
// announces a longer sequence, but the "!" after it does not continue it and must be kept.
TEST(ValuesText, BrokenUtf8ReadsAsOneReplacementCharacterPerBrokenSequence) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"caf\xE9!", "caf\xEF\xBF\xBD!"},                 // a Windows-1252 byte
        {"\xE2\x82", "\xEF\xBF\xBD"},                     // a sequence cut short at the end
        {"\xE2\x82x", "\xEF\xBF\xBDx"},                   // ... or by the next character
        {"\xFF\xFE", "\xEF\xBF\xBD\xEF\xBF\xBD"},         // two bytes that start nothing
        {"\xEF\xBB\xBFok", "\xEF\xBB\xBFok"},              // a byte-order mark is text
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(values::replace_invalid_utf8(bytes), text) << bytes;
}

TEST(ValuesFixedDecimals, RoundsTheExactValueHalfToEven) {
    struct Case {
        double value;
        int decimals;
        const char* expected;
    };
    // The sign outlives rounding to zero, so -0.001 at two places is "-0.00". The quotient row is
    // -21300 / 225 = -94.666..., which rounds to -94.67. For the infinities and NaN the number of
    // places has no effect.
    const Case cases[] = {
        {2.675, 2, "2.67"},  // stored a hair below the tie
        {0.125, 2, "0.12"},  // an exact tie goes to the even digit
        {0.375, 2, "0.38"},
        {-80.0, 2, "-80.00"},
        {-0.001, 2, "-0.00"},
        {-0.0, 3, "-0.000"},
        {1.5, 3, "1.500"},
        {1e20, 1, "100000000000000000000.0"},
        {(25500 - 46800) / 225.0, 2, "-94.67"},
        {0.1, 4, "0.1000"},
        {2.5, 0, "2"},
        {3.5, 0, "4"},
        {kInf, 3, "inf"},
        {-kInf, 3, "-inf"},
        {kNaN, 3, "nan"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(values::fixed_decimals(c.value, c.decimals), c.expected);
    }
}

TEST(ValuesRealToText, ReadsBackToTheSameValue) {
    // The layout step must never drop or add a digit; any such slip changes the value read back.
    std::mt19937_64 generator(20240601);
    // Built without arguments, the distribution spans the whole 64-bit range, so any bit pattern
    // can be drawn, among them subnormals and negative numbers. The fixed seed lets a failing run
    // be repeated.
    std::uniform_int_distribution<std::uint64_t> bits;
    for (int i = 0; i < 2000; ++i) {
        const double value = std::bit_cast<double>(bits(generator));
        // Patterns with all exponent bits set are infinities or NaNs, about one in 2048. They are
        // skipped because a NaN's text cannot bring back its exact bits.
        if (!std::isfinite(value)) {
            continue;
        }
        const std::string text = values::real_to_text(value);
        double read = 0.0;
        const auto result = std::from_chars(text.data(), text.data() + text.size(), read);
        ASSERT_EQ(result.ec, std::errc{}) << text;
        // The whole text must be consumed: a malformed exponent would otherwise let the reader
        // stop early and still report success.
        ASSERT_EQ(result.ptr, text.data() + text.size()) << text;
        // Comparing bits rather than values also catches a lost minus on zero.
        ASSERT_EQ(std::bit_cast<std::uint64_t>(read), std::bit_cast<std::uint64_t>(value)) << text;
    }
}

// Text comes back as it is, without quotes or trimming. True, False and None are the forms of a
// value standing alone; inside an array or object the JSON spelling is kept, so a lone null is
// "None" while [1, 2.0, "x", null] still ends in null.
TEST(ValuesToText, WritesStoredTextForms) {
    struct Case {
        const char* name;
        ordered_json value;
        std::string expected;
    };
    // The last row holds a byte that is no UTF-8. The library's dump throws on such text by
    // default, whereas here the byte must turn into a replacement character.
    const std::vector<Case> cases = {
        {"text unchanged", "  Ab\u00e7 ", "  Ab\u00e7 "},
        {"int", -17, "-17"},
        {"int64 min", kInt64Min, "-9223372036854775808"},
        {"unsigned", std::numeric_limits<std::uint64_t>::max(), "18446744073709551615"},
        {"whole real", 24.0, "24.0"},
        {"large real", 1e16, "1e+16"},
        {"true", true, "True"},
        {"false", false, "False"},
        {"null", nullptr, "None"},
        {"array", ordered_json::parse(R"([1, 2.0, "x", null])"), R"([1,2.0,"x",null])"},
        {"object keeps order", ordered_json::parse(R"({"z": 1, "a": [true]})"), R"({"z":1,"a":[true]})"},
        {"invalid utf-8 inside array", ordered_json::array({std::string("a\xff")}), "[\"a\xef\xbf\xbd\"]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(values::to_text(c.value), c.expected);
    }
}

// Without digits the one-argument form is called and rounds to a whole number. Ties are judged on
// the stored double and not on its decimal spelling, which is why 0.125 goes down to 0.12 while
// 0.0025 goes up to 0.003.
TEST(ValuesRoundHalfEven, RoundsTiesToEven) {
    struct Case {
        double value;
        std::optional<int> digits;
        double expected;
    };
    // With -2 digits the unit is a hundred: 1250 is 12.5 units and goes to the even 12, 1350 is
    // 13.5 and goes to 14. The smallest double is about 4.94e-324, just under half a unit at 323
    // digits, so it becomes zero; at 400 digits the unit is far finer and the value stays.
    const std::vector<Case> cases = {
        {0.5, std::nullopt, 0.0},
        {1.5, std::nullopt, 2.0},
        {2.5, std::nullopt, 2.0},
        {-0.5, std::nullopt, -0.0},
        {-1.5, std::nullopt, -2.0},
        {2.6, std::nullopt, 3.0},
        {0.125, 2, 0.12},
        {0.375, 2, 0.38},
        {-0.125, 2, -0.12},
        // Stored as 2.67499999..., so it is below the tie.
        {2.675, 2, 2.67},
        {1.23456, 4, 1.2346},
        // Stored a hair above the tie: scaling by 1000 would make an exact 2.5 and go down.
        {0.0025, 3, 0.003},
        // Stored a hair below the tie: scaling would make an exact 5.5 and go up.
        {0.0055, 3, 0.005},
        {2.5, 0, 2.0},
        {3.5, 0, 4.0},
        {-0.001, 2, -0.0},
        {1e300, 2, 1e300},
        {5e-324, 323, 0.0},
        {5e-324, 400, 5e-324},
        {1250.0, -2, 1200.0},
        {1350.0, -2, 1400.0},
        {1e300, -30, 0.0},
        {kInf, 2, kInf},
        {-kInf, 2, -kInf},
    };
    for (const auto& c : cases) {
        // The -999 only marks a row without digits in the failure message; it is not passed to the
        // function.
        SCOPED_TRACE(testing::Message() << c.value << " digits " << (c.digits ? *c.digits : -999));
        const double rounded =
            c.digits ? values::round_half_even(c.value, *c.digits) : values::round_half_even(c.value);
        EXPECT_EQ(rounded, c.expected);
        // EXPECT_EQ takes 0.0 and -0.0 for equal, so the sign is checked separately: -0.5 must
        // give -0.0.
        EXPECT_EQ(std::signbit(rounded), std::signbit(c.expected));
    }
}

// Kept out of the table because NaN equals nothing, itself included, and the comparison there
// would fail even on a correct result.
TEST(ValuesRoundHalfEven, LeavesNaNAsNaN) { EXPECT_TRUE(std::isnan(values::round_half_even(kNaN, 2))); }

// White space here is Unicode's, so the no-break space U+00A0 and the ideographic space U+3000 are
// trimmed at the ends but kept between words. Changing case alone leaves the surrounding blanks in
// place.
TEST(ValuesUnicodeText, TrimsAndChangesCaseInAnyScript) {
    enum class Op { Trim, Lower, TrimLower, Upper };
    struct Case {
        Op op;
        std::string input;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {Op::Trim, "  abc  ", "abc"},
        {Op::Trim, "\t\r\n abc\v\f", "abc"},
        {Op::Trim, "  \u00c4BC\u00a0", "\u00c4BC"},
        {Op::Trim, "\u3000\u65e5\u672c\u3000", "\u65e5\u672c"},
        {Op::Trim, "\u2003a b\u2009", "a b"},
        {Op::Trim, "a \u00a0 b", "a \u00a0 b"},
        {Op::Trim, "   ", ""},
        {Op::Trim, "", ""},
        // A zero-width space is not white space, so it stays.
        {Op::Trim, "\u200bx", "\u200bx"},
        {Op::Lower, "ABC def", "abc def"},
        {Op::Lower, "\u041f\u0420\u0418\u0412\u0415\u0422", "\u043f\u0440\u0438\u0432\u0435\u0442"},
        {Op::Lower, "\u00c4\u00d6\u00dc", "\u00e4\u00f6\u00fc"},
        {Op::Lower, "  KEEP  ", "  keep  "},
        {Op::Lower, "\U0001F600A", "\U0001F600a"},
        {Op::TrimLower, "\u00a0 \u00c4BC\u3000", "\u00e4bc"},
        {Op::TrimLower, "\n\u041c\u0418\u0420 ", "\u043c\u0438\u0440"},
        {Op::Upper, " grass ", " GRASS "},
        {Op::Upper, "\u043f\u0440\u0438\u0432\u0435\u0442", "\u041f\u0420\u0418\u0412\u0415\u0422"},
        {Op::Upper, "stra\u00dfe", "STRASSE"},
        {Op::Upper, "\U0001F600a", "\U0001F600A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        switch (c.op) {
            case Op::Trim: EXPECT_EQ(values::trim(c.input), c.expected); break;
            case Op::Lower: EXPECT_EQ(values::to_lower(c.input), c.expected); break;
            case Op::TrimLower: EXPECT_EQ(values::trim_lower(c.input), c.expected); break;
            case Op::Upper: EXPECT_EQ(values::to_upper(c.input), c.expected); break;
        }
    }
}

TEST(ValuesUnicodeText, PlainAsciiTextIsTrimmedAndLoweredAsAnyOther) {
    // ASCII text takes a shorter road; a non-ASCII letter at the end sends the same text down
    // the general one. Both must agree on every ASCII character.
    const std::string accent = "\u00e9";
    for (int code = 0; code < 0x80; ++code) {
        // Building the string from a count and a character keeps code 0 as a real one-character
        // string; passed as a C string it would be empty.
        const std::string c(1, static_cast<char>(code));
        SCOPED_TRACE(code);
        const std::string fast = values::trim(c + "x");
        const std::string general = values::trim(c + "x" + accent);
        EXPECT_EQ(fast + accent, general);
        EXPECT_EQ(values::to_lower(c) + accent, values::to_lower(c + accent));
        // The capital X makes both steps visible at once, the trimming in front and the change of
        // case behind.
        EXPECT_EQ(values::trim_lower(c + "X") + accent, values::trim_lower(c + "X" + accent));
    }
}

// Items are put in single quotes, so an apostrophe and a backslash inside them need a backslash of
// their own. Control characters without a short escape are written as \x and two hex digits, and
// other text beyond ASCII is left as it is.
TEST(ValuesQuotedList, QuotesAndEscapesEachItem) {
    struct Case {
        std::vector<std::string> items;
        std::string expected;
    };
    // The length 9 is given because a string built from the bare literal would end at its NUL. In
    // the last row U+0085 and U+009F are control characters and are escaped by code point, not by
    // their two UTF-8 bytes each, while U+00A0 just after that range is kept.
    const std::vector<Case> cases = {
        {{}, "[]"},
        {{"drift"}, "['drift']"},
        {{"/a/b.csv", "c d"}, "['/a/b.csv', 'c d']"},
        {{"it's", "back\\slash"}, "['it\\'s', 'back\\\\slash']"},
        {{"line\nbreak\ttab\r", std::string("nul\0bell\x07", 9)}, "['line\\nbreak\\ttab\\r', 'nul\\x00bell\\x07']"},
        {{"\u00e4\u65e5"}, "['\u00e4\u65e5']"},
        {{"c1\u0085\u009f\u00a0"}, "['c1\\x85\\x9f\u00a0']"},
    };
    for (const auto& c : cases) EXPECT_EQ(values::quoted_list(c.items), c.expected);
}

// Lengths and limits count code points, not bytes, so a cut cannot fall inside a UTF-8 sequence.
// "a", an emoji and "b" have length 3 in 6 bytes; cut to 2 they keep "a" and all four bytes of the
// emoji. A limit at or above the length returns the text unchanged.
TEST(ValuesCodePoints, CountsAndTruncatesWholeSequences) {
    struct Case {
        std::string text;
        std::size_t length;
        std::size_t limit;
        std::string truncated;
    };
    const std::string emoji = "\U0001F600";                             // 4 bytes
    const std::string privet = "\u043f\u0440\u0438\u0432\u0435\u0442";  // 6 two-byte letters
    const std::vector<Case> cases = {
        {"", 0, 3, ""},
        {"abc", 3, 0, ""},
        {"abc", 3, 2, "ab"},
        {"abc", 3, 3, "abc"},
        {"abc", 3, 10, "abc"},
        {privet, 6, 3, "\u043f\u0440\u0438"},
        {privet, 6, 6, privet},
        {"a" + emoji + "b", 3, 1, "a"},
        {"a" + emoji + "b", 3, 2, "a" + emoji},
        {emoji + emoji, 2, 1, emoji},
        {"x\u043f" + emoji + "\u00e9", 4, 3, "x\u043f" + emoji},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " limit " << c.limit);
        EXPECT_EQ(values::code_point_length(c.text), c.length);
        EXPECT_EQ(values::truncate_code_points(c.text, c.limit), c.truncated);
    }
}

// What parsing should give: nothing, or a value whose compact dump is `dump`.
struct ParseCase {
    const char* name;
    std::string bytes;
    Bom bom;
    // Empty means that the bytes must be refused. A dump is compared instead of a value because it
    // also shows key order and whether a number was read as 1 or 1.0.
    std::optional<std::string> dump;
};

// A std::string rather than a bare literal, so that the table can join it to other literals with
// +.
const std::string kBom = "\xEF\xBB\xBF";

// A depth of 2 gives [[]], with the innermost array empty, so the depth is exactly the number of
// opening brackets.
std::string nested_arrays(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// A depth of 2 gives {"a":{"a":1}}. The innermost value is a scalar and adds no level.
std::string nested_objects(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "{\"a\":";
    return text + "1" + std::string(depth, '}');
}

// The tables follow the constant, but the message expected in the reporting test spells out 64, so
// a change of the limit has to be made there too.
constexpr int kLimit = values::MAX_JSON_NESTING;

// Three tests run this table: the text reader, the reporting reader and the file readers. A row
// added here must therefore hold for all of them.
std::vector<ParseCase> parse_cases() {
    // Brackets inside texts are not nesting, but an escaped backslash ends its text.
    const std::string brackets_in_text = "[\"\\\"" + std::string(200, '[') + std::string(200, '{') + "\"]";
    // The outer array adds one level to the kLimit inside it, so this is one too deep. A depth
    // count that took the quote after the two backslashes for an escaped one would think the text
    // still open, skip the brackets as text and let the document through.
    const std::string after_escaped_backslash = "[\"\\\\\"," + nested_arrays(kLimit) + "]";
    // Allowing a mark removes one and no more: a second one is left in front of the value and is
    // not JSON, and a mark alone leaves an empty text. The rows a hundred thousand deep must be
    // refused without exhausting the stack, as unlimited recursion over them could.
    return {
        {"object keeps key order", R"({"zeta": 1, "alpha": {"y": 2, "b": 3}, "mid": [1, 2.0]})", Bom::Reject,
         R"({"zeta":1,"alpha":{"y":2,"b":3},"mid":[1,2.0]})"},
        {"scalar at top", "  42 ", Bom::Reject, "42"},
        {"non-ASCII text", "{\"name\": \"\u010ce\u0161tina\"}", Bom::Reject, "{\"name\":\"\u010ce\u0161tina\"}"},
        {"BOM allowed", kBom + R"({"a": 1})", Bom::Allow, R"({"a":1})"},
        {"BOM refused", kBom + R"({"a": 1})", Bom::Reject, std::nullopt},
        {"no BOM under allow", R"([true])", Bom::Allow, "[true]"},
        {"BOM only", kBom, Bom::Allow, std::nullopt},
        {"BOM twice", kBom + kBom + "1", Bom::Allow, std::nullopt},
        {"empty", "", Bom::Allow, std::nullopt},
        {"white space only", " \n", Bom::Allow, std::nullopt},
        {"truncated", R"({"a": )", Bom::Allow, std::nullopt},
        {"trailing junk", R"({"a": 1} x)", Bom::Allow, std::nullopt},
        {"two values", "1 2", Bom::Allow, std::nullopt},
        {"comment", "// note\n1", Bom::Allow, std::nullopt},
        {"trailing comma", "[1,]", Bom::Allow, std::nullopt},
        {"invalid UTF-8 in a string", "[\"a\xff\"]", Bom::Allow, std::nullopt},
        {"overlong UTF-8 in a string", "[\"\xc0\xaf\"]", Bom::Allow, std::nullopt},
        {"NaN literal", "[NaN]", Bom::Allow, std::nullopt},
        {"arrays nested to the limit", nested_arrays(kLimit), Bom::Reject, nested_arrays(kLimit)},
        {"arrays nested one past the limit", nested_arrays(kLimit + 1), Bom::Reject, std::nullopt},
        {"objects nested to the limit", nested_objects(kLimit), Bom::Reject, nested_objects(kLimit)},
        {"objects nested one past the limit", nested_objects(kLimit + 1), Bom::Reject, std::nullopt},
        {"nested to the limit behind a BOM", kBom + nested_arrays(kLimit), Bom::Allow, nested_arrays(kLimit)},
        {"arrays nested a hundred thousand deep", nested_arrays(100000), Bom::Allow, std::nullopt},
        {"objects nested a hundred thousand deep", nested_objects(100000), Bom::Allow, std::nullopt},
        {"deep but never closed", std::string(100000, '['), Bom::Allow, std::nullopt},
        {"brackets inside a text", brackets_in_text, Bom::Reject, brackets_in_text},
        {"one past the limit after an escaped backslash", after_escaped_backslash, Bom::Reject, std::nullopt},
    };
}

TEST(ValuesJsonText, ParsesOrGivesNothing) {
    for (const auto& c : parse_cases()) {
        SCOPED_TRACE(c.name);
        const auto parsed = values::parse_json_text(c.bytes, c.bom);
        // An ASSERT, because the dump is dereferenced below: once both sides agree on having a
        // value, that access is valid. A mismatch ends the test at that row.
        ASSERT_EQ(parsed.has_value(), c.dump.has_value());
        if (parsed) {
            EXPECT_EQ(values::dump_json(*parsed, -1), *c.dump);
        }
    }
}

// The reporting reader refuses the same texts, each with words that say it is a parse error.
TEST(ValuesJsonText, ReportingReaderRefusesTheSameTextsWithTheParsersWords) {
    for (const auto& c : parse_cases()) {
        SCOPED_TRACE(c.name);
        const values::JsonParse parsed = values::parse_json_text_reporting(c.bytes, c.bom);
        ASSERT_EQ(parsed.value.has_value(), c.dump.has_value()) << parsed.error;
        if (parsed.value) {
            EXPECT_EQ(values::dump_json(*parsed.value, -1), *c.dump);
            // An accepted text leaves the error empty, so the two fields cannot contradict each
            // other.
            EXPECT_EQ(parsed.error, "");
        } else {
            // The library's own messages contain these words, and refusals made outside it, such
            // as the one for depth, have to carry them as well.
            EXPECT_NE(parsed.error.find("parse error"), std::string::npos) << parsed.error;
        }
    }
    EXPECT_EQ(values::parse_json_text_reporting(nested_arrays(kLimit + 1), Bom::Allow).error,
              "parse error: arrays and objects nested deeper than 64 levels");
}

TEST(ValuesJsonFile, ReadsFilesLikeText) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path root = dir.path().toStdString();
    int index = 0;
    for (const auto& c : parse_cases()) {
        SCOPED_TRACE(c.name);
        const auto path = root / ("case" + std::to_string(index++) + ".json");
        {
            // Binary mode writes the bytes exactly as the table has them. The enclosing block
            // matters too: the stream's destructor flushes and closes the file before the readers
            // open it.
            std::ofstream out(path, std::ios::binary);
            out.write(c.bytes.data(), static_cast<std::streamsize>(c.bytes.size()));
            ASSERT_TRUE(out.good());
        }
        const auto parsed = values::read_json_file(path, c.bom);
        ASSERT_EQ(parsed.has_value(), c.dump.has_value());
        if (parsed) {
            EXPECT_EQ(values::dump_json(*parsed, -1), *c.dump);
        }
        // The reader that keeps the text for a later, partial build takes the same files, and
        // gives back the text the parser read.
        std::optional<std::vector<values::json_detail::TopMember>> noted;
        // The places of the members are asked for, so the call runs with its noting switched on,
        // but only the returned text is checked here.
        const auto sound = values::read_sound_json_text(path, c.bom, &noted);
        ASSERT_EQ(sound.has_value(), c.dump.has_value());
        if (sound) {
            // Parsing again with the mark refused shows that the returned text no longer starts
            // with one; a mark left in place would make this parse give nothing.
            EXPECT_EQ(values::dump_json(*values::parse_json_text(*sound, Bom::Reject), -1), *c.dump);
            EXPECT_FALSE(sound->starts_with(kBom));
        }
    }
}

TEST(ValuesJsonFile, ReadsFileLargerThanOneChunk) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path path = std::filesystem::path(dir.path().toStdString()) / "big.json";
    // With a text of 200000 characters, a reader that stops after its first chunk yields a broken
    // document, and one that loses or repeats part of it yields a text of the wrong length.
    const std::string long_text(200000, 'q');
    {
        std::ofstream out(path, std::ios::binary);
        out << "{\"k\": \"" << long_text << "\"}";
    }
    const auto parsed = values::read_json_file(path, Bom::Reject);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->at("k").get<std::string>(), long_text);
}

TEST(ValuesJsonFile, GivesNothingForMissingOrUnreadablePaths) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path root = dir.path().toStdString();
    struct Case {
        const char* name;
        std::filesystem::path path;
    };
    // The folder row is the odd one: the path exists, so a test for existence alone would let it
    // through to the read.
    const std::vector<Case> cases = {
        {"missing file", root / "missing.json"},
        {"missing folder", root / "no" / "such.json"},
        {"folder", root},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(values::read_json_file(c.path, Bom::Allow).has_value());
    }
}

// A negative indent gives the compact form. Empty containers stay on one line under any indent
// used here, and a whole real keeps its ".0" so that it reads back as a real and not as an
// integer.
TEST(ValuesDumpJson, WritesProgramJsonForm) {
    struct Case {
        const char* name;
        ordered_json value;
        int indent;
        std::string expected;
    };
    // Characters beyond ASCII are written raw, while control characters are escaped as JSON
    // demands. FF and FE are each broken on their own, so two replacement characters stand between
    // x and y.
    const std::vector<Case> cases = {
        {"default indent", ordered_json::parse(R"({"b": [1], "a": 2})"), 4,
         "{\n    \"b\": [\n        1\n    ],\n    \"a\": 2\n}"},
        {"two spaces", ordered_json::parse(R"({"a": {}})"), 2, "{\n  \"a\": {}\n}"},
        {"compact", ordered_json::parse(R"({"a": [1, 2]})"), -1, R"({"a":[1,2]})"},
        {"whole real keeps point", ordered_json::parse(R"({"score": 24.0})"), -1, R"({"score":24.0})"},
        {"non-ASCII kept raw", ordered_json{{"lang", "\u010ce\u0161tina"}}, -1, "{\"lang\":\"\u010ce\u0161tina\"}"},
        {"control characters escaped", ordered_json("a\nb\x01"), -1, R"("a\nb\u0001")"},
        {"invalid UTF-8 replaced", ordered_json(std::string("x\xff\xfey")), -1, "\"x\xef\xbf\xbd\xef\xbf\xbdy\""},
        {"scalar", ordered_json(nullptr), 4, "null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(values::dump_json(c.value, c.indent), c.expected);
    }
}

TEST(ValuesDumpJson, DefaultIndentIsFourSpaces) {
    EXPECT_EQ(values::dump_json(ordered_json::array({1})), "[\n    1\n]");
}

}  // namespace

TEST(ValuesMt19937, RepeatsTheReferenceSequences) {
    // The reference code's own test vector for its array initialisation.
    values::Mt19937 reference(std::vector<std::uint32_t>{0x123, 0x234, 0x345, 0x456});
    // Consecutive outputs are compared, so the test covers the seeding from an array as well as
    // the stepping of the state.
    const std::vector<std::uint32_t> expected = {1067595299u, 955945823u, 477289528u, 4107218783u, 4228976476u};
    for (const auto value : expected) EXPECT_EQ(reference.next_u32(), value);

    // Text keys, and the draws built on the generator, as the widely used runtimes give them.
    auto abc = values::Mt19937::from_text_key("abc");
    EXPECT_EQ(abc.next_u32(), 3315820543u);
    EXPECT_EQ(abc.next_u32(), 4246262336u);
    // A new generator is needed because the two draws above have moved the first one on. The
    // results belong together: 3315820543 / 2^32 is about 0.77202, the leading digits of the first
    // uniform draw.
    auto abc_again = values::Mt19937::from_text_key("abc");
    EXPECT_EQ(abc_again.uniform01(), 0.7720246314157545);
    EXPECT_EQ(abc_again.uniform01(), 0.5581691373899791);
    EXPECT_EQ(values::Mt19937::from_text_key("").next_u32(), 4124137760u);

    auto digits = values::Mt19937::from_text_key("Quelvar");
    std::vector<std::uint64_t> below;
    for (int i = 0; i < 8; ++i) below.push_back(digits.below(10));
    EXPECT_EQ(below, (std::vector<std::uint64_t>{7, 8, 3, 7, 3, 6, 8, 8}));

    auto wide = values::Mt19937::from_text_key("k");
    // A bound of 2^40 is wider than one 32-bit output, so these draws cover the path that has to
    // join several outputs. The first result is itself larger than 2^32.
    EXPECT_EQ(wide.below(1ull << 40), 534683932759ull);
    EXPECT_EQ(wide.below(1ull << 40), 269005089468ull);

    // Seeded afresh from the same key, so the eight draws above do not shift the result. The
    // expected order fixes both the bounds drawn and the order of the swaps; a change in either
    // would alter shuffles that have to be repeatable for a given key.
    auto shuffler = values::Mt19937::from_text_key("Quelvar");
    std::vector<int> order(30);
    for (int i = 0; i < 30; ++i) order[i] = i;
    shuffler.shuffle(order);
    EXPECT_EQ(order, (std::vector<int>{5,  4,  8, 27, 10, 1,  23, 18, 26, 3, 24, 14, 21, 9,  20,
                                       11, 13, 2, 19, 0,  28, 22, 17, 12, 7, 29, 6,  25, 16, 15}));
}

TEST(ValuesMt19937, SecureSeedsDiffer) {
    values::Mt19937 a;
    values::Mt19937 b;
    // Two generators built without a key must not start alike. Two 32-bit outputs from each are
    // compared, so with independent seeds an accidental match has a chance of about one in 2^64.
    EXPECT_NE(std::make_pair(a.next_u32(), a.next_u32()), std::make_pair(b.next_u32(), b.next_u32()));
    // A bound of zero has no valid result below it; the answer is 0 rather than a division by zero
    // or an endless search. A bound of one leaves 0 as the only choice.
    EXPECT_EQ(a.below(0), 0u);
    EXPECT_EQ(a.below(1), 0u);
}
