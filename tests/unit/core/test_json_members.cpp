// Reading a few top-level members of a large document: the filtered parse accepts and refuses
// exactly the texts the whole parse does and builds the same values under the names asked for;
// the quick scan reads a sound text as the parse does, or leaves it to the parse.
#include <gtest/gtest.h>

#include <array>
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
        if (scanned && expected) EXPECT_EQ(*scanned, *expected);
    }
}

}  // namespace
