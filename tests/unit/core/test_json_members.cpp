// Reading a few top-level members of a large document: the filtered parse accepts and refuses
// exactly the texts the whole parse does and builds the same values under the names asked for;
// the quick scan reads a sound text as the parse does, or leaves it to the parse.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json_ordered.h"
#include "core/json_parse.h"
#include "core/values.h"

namespace {

namespace values = quelvar::values;
using values::Bom;
using values::ordered_json;

constexpr std::array<std::string_view, 3> kKept = {"save_seq", "tombstone_seq", "tombstone"};

// The kept members of the whole parse, in the order the parse holds them.
std::optional<ordered_json> kept_of_whole(const std::string& text) {
    const auto whole = values::parse_json_text(text, Bom::Reject);
    if (!whole) return std::nullopt;
    if (!whole->is_object()) return whole;
    ordered_json kept = ordered_json::object();
    for (const auto& [key, value] : whole->items()) {
        for (const std::string_view name : kKept) {
            if (key == name) kept[key] = value;
        }
    }
    return kept;
}

TEST(JsonFault, AFewMembersReadAsTheWholeParseReadsThem) {
    struct Case {
        const char* what;
        std::string text;
        bool scanned;  // the quick scan answers itself rather than leaving the text to the parse
    };
    std::string deep = "{\"save_seq\":1,\"x\":";
    for (int i = 0; i < 600; ++i) deep += '[';
    for (int i = 0; i < 600; ++i) deep += ']';
    deep += '}';
    const std::vector<Case> cases = {
        {"a save's shape", R"({"name":"Ada","save_seq":12,"tombstone_seq":3,"p":{"save_seq":99}})", true},
        {"blanks everywhere", " {\n \"save_seq\" :\t7 ,\r\n \"tombstone\" : true }\n", true},
        {"brackets and quotes inside skipped texts",
         R"({"a":"}]\"{[","b":[{"c":"\\"},"]"],"save_seq":5,"d":{"e":"\"}"}})", true},
        {"a repeated name keeps its first place and its last value",
         R"({"save_seq":1,"x":0,"tombstone_seq":2,"save_seq":8})", true},
        {"numbers as the parse reads them", R"({"save_seq":-0.5e3,"tombstone_seq":18446744073709551615})", true},
        {"a kept member holding a container", R"({"tombstone":{"a":[1,{"b":"}"}]},"save_seq":null})", true},
        {"no member asked for", R"({"a":1,"b":[true,false,null]})", true},
        {"the empty object", "{}", true},
        {"a name written with an escape", R"({"save\u005fseq":4,"tombstone_seq":1})", false},
        {"not an object", R"([{"save_seq":1}])", false},
        {"a scalar", "42", false},
        {"cut short", R"({"save_seq":1,"a":[1,2)", false},
        {"a broken skipped value", R"({"save_seq":1,"a":tru})", true},
        {"bytes that are no UTF-8 inside a skipped text", "{\"save_seq\":1,\"a\":\"\xC3\x28\"}", true},
        {"a line break inside a skipped text", "{\"save_seq\":1,\"a\":\"x\ny\"}", true},
        {"nested past the limit", deep, true},
        {"a byte-order mark", "\xEF\xBB\xBF{\"save_seq\":1}", false},
        {"a second document after the first", R"({"save_seq":1} {"save_seq":2})", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<ordered_json> expected = kept_of_whole(c.text);
        EXPECT_EQ(values::parse_json_members(c.text, Bom::Reject, kKept), expected);
        const std::optional<ordered_json> scanned = values::json_detail::scan_top_members(c.text, kKept);
        EXPECT_EQ(scanned.has_value(), c.scanned);
        // Over a sound text the scan's answer is the parse's; over any other it means nothing.
        if (scanned && expected) {
            EXPECT_EQ(*scanned, *expected);
        }
    }
}

// The check notes where each member of a top-level object stands, so that the texts file's
// languages are built without a second pass over it: built from those places, the members read
// as the scan and the whole parse read them.
TEST(JsonFault, TheMembersTheCheckNotesReadAsTheParseReadsThem) {
    struct Case {
        const char* what;
        std::string text;
        bool object;  // the document is an object, whose members are noted
        bool escaped = false;  // a name is written with an escape, which only the parse reads
    };
    const std::vector<Case> cases = {
        {"a save's shape", R"({"name":"Ada","save_seq":12,"tombstone_seq":3,"p":{"save_seq":99}})", true},
        {"blanks everywhere", " {\n \"save_seq\" :\t7 ,\r\n \"tombstone\" : true }\n", true},
        {"brackets and quotes inside texts", R"({"a":"}]\"{[","b":[{"c":"\\"},"]"],"save_seq":5,"d":{"e":"\"}"}})",
         true},
        {"a repeated name", R"({"save_seq":1,"x":0,"tombstone_seq":2,"save_seq":[8, {"y": null}]})", true},
        {"every kind of value last", R"({"a":-0.5e3,"b":"t","c":false,"d":null,"e":[],"save_seq":{}})", true},
        {"nested members of the same names", R"({"p":{"save_seq":{"save_seq":2}},"tombstone_seq":[{"save_seq":3}]})",
         true},
        {"the empty object", " { } ", true},
        {"a name written with an escape", R"({"save\u005fseq":4,"tombstone_seq":1})", true, true},
        {"an object ended by a NUL", std::string("{\"save_seq\":1}\0{", 16), true},
        {"not an object", R"([{"save_seq":1}])", false},
        {"a text", R"("{\"save_seq\":1}")", false},
        {"a scalar", "42", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<ordered_json> whole = values::json_detail::parse_ordered(c.text).value;
        ASSERT_TRUE(whole);
        std::optional<std::vector<values::json_detail::TopMember>> noted;
        ASSERT_TRUE(values::json_detail::parses(c.text, &noted));
        ASSERT_EQ(noted.has_value(), c.object);
        if (!noted) continue;
        EXPECT_EQ(values::json_detail::top_members_at(c.text, *noted, kKept),
                  values::json_detail::scan_top_members(c.text, kKept));
        // Asked for every name, the members rebuild the whole document.
        std::vector<std::string> names;
        for (const auto& [key, value] : whole->items()) names.push_back(key);
        const std::vector<std::string_view> every(names.begin(), names.end());
        const auto rebuilt = values::json_detail::top_members_at(c.text, *noted, every);
        if (c.escaped) {
            EXPECT_FALSE(rebuilt);
        } else {
            EXPECT_EQ(rebuilt, whole);
        }
    }
    // A broken text notes nothing that could be taken for its members.
    std::optional<std::vector<values::json_detail::TopMember>> noted = std::vector<values::json_detail::TopMember>{{}};
    EXPECT_FALSE(values::json_detail::parses(R"({"save_seq":1,"a":[1,2)", &noted));
    EXPECT_FALSE(noted);
}

// The check that lets a reader refuse a broken document before building a part of it: it must
// refuse exactly what the parse refuses, over the grammar, escapes and surrogate pairs, UTF-8
// and control bytes in texts, and numbers too large to hold; then over texts made by changing
// a few bytes of sound ones, as a broken edit or a cut-off write leaves them.
TEST(JsonFault, TheCheckRefusesWhatTheParseRefuses) {
    const std::vector<std::string> written = {
        "", " ", "{}", "[]", " [ ] ", "{,}", "[1,]", R"({"a":1,})", R"({"a" 1})", R"({"a":})", "[1 2]", "01", "-",
        "-0", "1.", ".5", "1e", "1e+", "+1", "1.5e-3", "tru", "true", "nul", "null x", "{} {}", R"("a)",
        "\"\\ud83d\\ude00\"", "\"\\ud83d\"", "\"\\ud83dx\"", "\"\\ude00\"", "\"\\u12g4\"", "\"\\x\"", "\"a\tb\"",
        "\"\x7F\"", "\"\xC3\xA9\"", "\"\xC3\x28\"", "\"\xC0\x80\"", "\"\xE0\x9F\x80\"", "\"\xED\xA0\x80\"",
        "\"\xF0\x8F\x80\x80\"", "\"\xF4\x90\x80\x80\"", "\"\xF5\x80\x80\x80\"", "\"\xEF\xBF\xBF\"", "\"\xE2\x82\"",
        "1e400", "-1e400", "1e-400", "0.0e99999999999999999999", std::string(400, '7'), "18446744073709551615",
        "18446744073709551616", "-9223372036854775808", "-9223372036854775809", "1.7976931348623157e308",
        "1.8e308", "0.00001e309", std::string("[\0]", 3), std::string("\"a\0\"", 4),
        // The parser takes a NUL where the next token would start as the end of the text.
        std::string("12\0,,]", 6), std::string("{}\0x", 4), std::string(" true \0", 7), std::string("\0", 1),
        std::string("[1\0]", 5), std::string("{\"a\":1\0}", 9), std::string("tru\0", 4),
    };
    const std::string seeds[] = {
        R"({"a":[1,-2.5e3,true,false,null,{"b":"x\u00e9\ud83d\ude00"}],"c":"","d":{}})",
        "[0,1e308,-1e-400,18446744073709551616,\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\"]",
    };
    const auto agrees = [](const std::string& text) {
        return values::json_detail::parses(text) == values::json_detail::parse_ordered(text).value.has_value();
    };
    for (const std::string& text : written) EXPECT_TRUE(agrees(text)) << testing::PrintToString(text);

    const std::string alphabet = std::string("{}[]\",:\\u0123456789abcdefABCDEF.eE+-tfnrl \t\n/\x01\x7F") +
                                 "\x80\xBF\xC2\xDF\xE0\xA0\xED\x9F\xF0\x90\xF4\x8F\xF5\xFF";
    values::Mt19937 rng = values::Mt19937::from_text_key("json check");
    const auto below = [&rng](std::size_t n) { return static_cast<std::size_t>(rng.next_u32() % n); };
    int sound = 0;
    int disagreements = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string text = seeds[below(2)];
        for (std::size_t edits = 1 + below(3); edits > 0; --edits) {
            const std::size_t at = below(text.size() + 1);
            const char c = alphabet[below(alphabet.size())];
            switch (below(3)) {
                case 0: text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), c); break;
                case 1: text.erase(std::min(at, text.size() - 1), 1); break;
                default: text[std::min(at, text.size() - 1)] = c;
            }
        }
        if (text.starts_with("\xEF\xBB\xBF")) continue;  // a mark is refused before either
        sound += values::json_detail::parse_ordered(text).value.has_value();
        if (!agrees(text) && ++disagreements <= 5) ADD_FAILURE() << testing::PrintToString(text);
    }
    EXPECT_EQ(disagreements, 0);
    EXPECT_GT(sound, 200) << "too few sound texts among the changed ones to tell anything";
}

// Equal values of the same types throughout: == alone takes 1, 1u and 1.0 for one another.
bool same_value(const ordered_json& a, const ordered_json& b) {
    if (a.type() != b.type()) return false;
    if (a.is_object()) {
        if (a.size() != b.size()) return false;
        auto other = b.items().begin();
        for (const auto& [key, value] : a.items()) {
            if (key != other.key() || !same_value(value, other.value())) return false;
            ++other;
        }
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!same_value(a[i], b[i])) return false;
        }
        return true;
    }
    if (a.is_number_float()) return std::signbit(a.get<double>()) == std::signbit(b.get<double>()) && a == b;
    return a == b;
}

TEST(JsonFault, TheQuickReadingAgreesWithTheFullParser) {
    struct Case {
        const char* what;
        std::string text;
        bool quick;  // the quick reading takes it itself rather than leaving it to the full parser
    };
    std::string wide = "{";
    for (int i = 0; i < 40; ++i) wide += "\"k" + std::to_string(i % 25) + "\":" + std::to_string(i) + ",";
    wide += "\"save_seq\":1}";
    const std::vector<Case> cases = {
        {"a UI file's shape",
         "{\n  \"name\": \"Car\",\n  \"tags\": [\"#GT\", \"rwd\"],\n  \"specs\": {\"bhp\": \"500\"},\n"
         "  \"save_seq\": 3,\n  \"version\": \"1.2\"\n}\n",
         true},
        {"every simple escape", R"({"save_seq":"\" \\ \/ \b \f \n \r \t"})", true},
        {"escapes of one, two and three bytes", R"(["\u0041", "\u00e9", "\u20ac", "\u0000"])", true},
        {"an escaped surrogate pair", R"(["\ud83d\ude00"])", false},
        {"a lone escaped surrogate", R"(["\ud800"])", false},
        {"a bad escape", R"(["\x41"])", false},
        {"a short escape", R"(["\u00e"])", false},
        {"text beyond ASCII", "[\"Škoda \xE2\x82\xAC \xF0\x9F\x98\x80\"]", true},
        {"bytes that are no UTF-8", "[\"\xC3\x28\"]", false},
        {"an overlong form", "[\"\xC0\xAF\"]", false},
        {"an encoded surrogate", "[\"\xED\xA0\x80\"]", false},
        {"a raw line break in a text", "[\"a\nb\"]", false},
        {"a delete character in a text", "[\"a\x7F\"]", true},
        {"a text cut short", "[\"abc", false},
        {"whole numbers", "[0, -0, 7, -7, 123456789012345678, -123456789012345678]", true},
        {"nineteen digits", "[1234567890123456789]", false},
        {"the smallest whole number", "[-9223372036854775808]", false},
        {"past the largest unsigned", "[18446744073709551616]", false},
        {"decimals", "[1.5, -0.25, 0.0, -0.0, 3.14159265358979323846]", true},
        {"an exponent", "[1e5, -2.5E-3]", false},
        {"a number too large", "[1e400]", false},
        {"a long decimal", "[0." + std::string(80, '0') + "1]", false},
        {"a leading zero", "[01]", false},
        {"a point without digits", "[1.]", false},
        {"a bare minus", "[-]", false},
        {"a point first", "[.5]", false},
        {"literals", "[true, false, null]", true},
        {"a literal cut short", "[tru]", false},
        {"a literal run on", "[nullx]", false},
        {"scalars at the top", "42", true},
        {"a text at the top", "\"x\"", true},
        {"blanks all round", " \t\r\n{ \"a\" : [ 1 , 2 ] } \n", true},
        {"empty containers", R"({"a":{},"b":[],"c":[{}, []]})", true},
        {"a trailing comma in an array", "[1,]", false},
        {"a trailing comma in an object", R"({"a":1,})", false},
        {"a missing colon", R"({"a" 1})", false},
        {"a name that is no text", "{1:2}", false},
        {"a missing comma", "[1 2]", false},
        {"a bracket closed by a brace", "[1}", false},
        {"nothing", "", false},
        {"only blanks", " \n", false},
        {"a second document after the first", "{} {}", false},
        {"a NUL after the document", std::string("{\"save_seq\":1}\0junk", 19), false},
        {"a NUL inside", std::string("[1,\0 2]", 7), false},
        {"a repeated name", R"({"save_seq":1,"x":0,"save_seq":8})", true},
        {"a wide object with repeated names", wide, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool only_kept : {false, true}) {
            const auto quick = values::json_detail::read_quickly(c.text, 0, kKept, only_kept);
            const auto full = values::json_detail::parse_fully(c.text, 0, kKept, only_kept).value;
            EXPECT_EQ(quick.has_value(), c.quick);
            if (quick) {
                ASSERT_TRUE(full.has_value());
                EXPECT_TRUE(same_value(*quick, *full)) << quick->dump() << " against " << full->dump();
            }
            // Whichever reading takes it, the parse gives the full parser's value or its refusal.
            const auto parsed = only_kept ? values::json_detail::parse_ordered_members(c.text, kKept)
                                          : values::json_detail::parse_ordered(c.text);
            ASSERT_EQ(parsed.value.has_value(), full.has_value());
            if (full) {
                EXPECT_TRUE(same_value(*parsed.value, *full)) << parsed.value->dump();
            }
        }
    }
}

TEST(JsonFault, TheQuickReadingKeepsTheNestingLimit) {
    const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_TRUE(values::parse_json_text(nested(values::MAX_JSON_NESTING), Bom::Reject).has_value());
    EXPECT_FALSE(values::parse_json_text(nested(values::MAX_JSON_NESTING + 1), Bom::Reject).has_value());
    const std::string deep_member = "{\"save_seq\":" + nested(values::MAX_JSON_NESTING) + "}";
    EXPECT_FALSE(values::parse_json_members(deep_member, Bom::Reject, kKept).has_value());
    EXPECT_FALSE(values::json_detail::read_quickly(nested(5), 4).has_value());
    EXPECT_TRUE(values::json_detail::parse_ordered(nested(5), 4).too_deep);
}

}  // namespace
