/*
 * Checks the INI code from both sides: reading text into a document of ordered sections and keys,
 * and working on the raw lines of a file. A dialect passed with the text decides about case
 * folding, duplicates and inline comments, and the small helpers below build the variants the
 * tables use. Parsed documents then feed the tests for look-up, formatting and interpolation. The
 * line tests skip the document and check splitting, header recognition and editing in place on
 * bytes.
 */
#include "core/ini.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

namespace ini = quelvar::ini;
using Entries = std::vector<std::pair<std::string, std::string>>;
using Sections = std::vector<std::pair<std::string, Entries>>;

// Turns a document into plain nested pairs that can be compared with ==. Order is kept, so a
// comparison also fails when sections or keys come out in another sequence.
Sections flatten(const ini::Document& document) {
    Sections out;
    for (const auto& section : document.sections) out.emplace_back(section.name, section.entries);
    return out;
}

// Folds key names only; section names keep their case, as the placement test shows with section
// "A" and key "key".
ini::Dialect folded() {
    ini::Dialect dialect;
    dialect.lower_case_keys = true;
    return dialect;
}
// Lets a section or key appear twice. A repeated section adds its keys to the first one, and a
// repeated key takes the later value but keeps its first place: a=1, b=2, a=3 reads as a=3, b=2.
ini::Dialect lenient() {
    ini::Dialect dialect;
    dialect.strict = false;
    return dialect;
}
// Also folds keys, so the expected keys in a case that uses this dialect must be in lower case. A
// hash starts a comment only after white space: "v # note" becomes "v", while "a#b" stays whole.
ini::Dialect hash_comments() {
    ini::Dialect dialect;
    dialect.lower_case_keys = true;
    dialect.hash_inline_comments = true;
    return dialect;
}
ini::Dialect no_inline_comments() {
    ini::Dialect dialect;
    dialect.inline_comments = false;
    return dialect;
}

TEST(IniParse, ReadsWhatEachDialectAccepts) {
    struct Case {
        const char* name;
        std::string text;
        ini::Dialect dialect;
        Sections expected;
    };
    // Indentation depends on what came before. Below a key, an indented line continues its value;
    // directly below a header, it is a key of its own. Blank lines in a value count only if a
    // continuation follows: "one", a blank and "two" give "one\n\ntwo", but blanks before the next
    // header are dropped. An indented comment line is still a comment and adds nothing to the
    // value.
    const std::vector<Case> cases = {
        {"empty text", "", {}, {}},
        {"only comments and blanks", "# a\n; b\n\n   \n", {}, {}},
        {"sections and keys in file order", "[B]\nz=1\na=2\n[A]\nk=v\n", {}, {{"B", {{"z", "1"}, {"a", "2"}}}, {"A", {{"k", "v"}}}}},
        {"colon delimiter", "[S]\nkey: value\n", {}, {{"S", {{"key", "value"}}}}},
        {"first delimiter splits", "[S]\nurl = http://x=y\na:b=c\n", {}, {{"S", {{"url", "http://x=y"}, {"a", "b=c"}}}}},
        {"blanks around key and value trimmed", "[S]\n  key   =   some value  \n", {}, {{"S", {{"key", "some value"}}}}},
        {"empty value", "[S]\nkey=\n", {}, {{"S", {{"key", ""}}}}},
        {"keys keep their case", "[S]\nDRIVER_Name=x\n", {}, {{"S", {{"DRIVER_Name", "x"}}}}},
        {"keys folded when asked", "[S]\nENABLED=1\n", folded(), {{"S", {{"enabled", "1"}}}}},
        {"section names exactly as written", "[ car_0 ]\nk=v\n", {}, {{" car_0 ", {{"k", "v"}}}}},
        {"empty section", "[EMPTY]\n[S]\nk=v\n", {}, {{"EMPTY", {}}, {"S", {{"k", "v"}}}}},
        {"text after the closing bracket", "[S] extra\nk=v\n", {}, {{"S", {{"k", "v"}}}}},
        {"name up to the last bracket", "[a]b]\nk=v\n", {}, {{"a]b", {{"k", "v"}}}}},
        {"inline comment after white space", "[S]\nk = v ; note\n", {}, {{"S", {{"k", "v"}}}}},
        {"semicolon without white space kept", "[S]\nk = 0;x\n", {}, {{"S", {{"k", "0;x"}}}}},
        {"inline comments off", "[S]\nk = v ; note\n", no_inline_comments(), {{"S", {{"k", "v ; note"}}}}},
        {"hash kept as value by default", "[S]\nk = v # note\n", {}, {{"S", {{"k", "v # note"}}}}},
        {"hash ends the value when asked", "[S]\nk = v # note\nj = a#b\n", hash_comments(),
         {{"S", {{"k", "v"}, {"j", "a#b"}}}}},
        {"indented comment line", "[S]\nk=v\n   ; c\n", {}, {{"S", {{"k", "v"}}}}},
        {"continuation lines", "[S]\nk = one\n  two\n\tthree\nj=x\n", {}, {{"S", {{"k", "one\ntwo\nthree"}, {"j", "x"}}}}},
        {"blank line inside a value kept", "[S]\nk = one\n\n  two\n", {}, {{"S", {{"k", "one\n\ntwo"}}}}},
        {"trailing blank lines dropped", "[S]\nk = one\n\n\n[T]\n", {}, {{"S", {{"k", "one"}}}, {"T", {}}}},
        {"indented key after a header is a key", "[S]\n  k=v\n  j=w\n", {}, {{"S", {{"k", "v"}, {"j", "w"}}}}},
        {"CR LF line ends", "[S]\r\nk=v\r\nj=w\r\n", {}, {{"S", {{"k", "v"}, {"j", "w"}}}}},
        {"CR line ends", "[S]\rk=v\rj=w", {}, {{"S", {{"k", "v"}, {"j", "w"}}}}},
        {"unicode white space trimmed", "[S]\n\xC2\xA0k\xE3\x80\x80=\xE2\x80\x83v\xC2\xA0\n", {},
         {{"S", {{"k", "v"}}}}},
        {"unicode text kept", "[S]\nname = J\xC3\xBCrgen\n", {}, {{"S", {{"name", "J\xC3\xBCrgen"}}}}},
        {"duplicate section merged when lenient", "[S]\na=1\n[T]\n[S]\nb=2\n", lenient(),
         {{"S", {{"a", "1"}, {"b", "2"}}}, {"T", {}}}},
        {"duplicate key overwrites when lenient", "[S]\na=1\nb=2\na=3\n", lenient(), {{"S", {{"a", "3"}, {"b", "2"}}}}},
        {"same key in two sections", "[S]\na=1\n[T]\na=2\n", {}, {{"S", {{"a", "1"}}}, {"T", {{"a", "2"}}}}},
    };
    for (const auto& c : cases) {
        const auto outcome = ini::parse_document(c.text, c.dialect);
        // Stops the test on a refused text, since the next line dereferences the document.
        ASSERT_TRUE(outcome.document) << c.name << ": " << outcome.error;
        EXPECT_EQ(flatten(*outcome.document), c.expected) << c.name;
    }
}

TEST(IniParse, RefusesWhatEachDialectRefusesWithItsLine) {
    struct Case {
        const char* name;
        std::string text;
        ini::Dialect dialect;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"key line before the first section", "; top\nk=v\n[S]\n", {}, "line 2: a key line before the first section"},
        {"duplicate section", "[S]\na=1\n[T]\n[S]\n", {}, "line 4: section 'S' appears twice"},
        {"duplicate key", "[S]\na=1\n\na = 2\n", {}, "line 4: key 'a' appears twice in section 'S'"},
        {"duplicate key after folding", "[S]\nEnabled=1\nENABLED=0\n", folded(),
         "line 3: key 'enabled' appears twice in section 'S'"},
        {"line without delimiter", "[S]\nk=v\r\njunk\r\n", {}, "line 3: neither a section, a key line nor a comment: 'junk'"},
        {"empty key", "[S]\n= v\n", {}, "line 2: neither a section, a key line nor a comment: '= v'"},
        {"empty brackets", "[]\n", {}, "line 1: a key line before the first section"},
        {"byte-order mark", "\xEF\xBB\xBF[S]\nk=v\n", {}, "line 1: the text begins with a byte-order mark"},
        {"lines counted across CR ends", "[S]\rk=v\r[S]\r", {}, "line 3: section 'S' appears twice"},
    };
    for (const auto& c : cases) {
        const auto outcome = ini::parse_document(c.text, c.dialect);
        // A refused text yields no document at all, not even the sections read before the bad
        // line.
        EXPECT_FALSE(outcome.document) << c.name;
        EXPECT_EQ(outcome.error, c.error) << c.name;
    }
}

// Look-ups compare case exactly and return null for an unknown name. The text is read with the
// default dialect, so the key is stored as written and its lower-case form is not found.
TEST(IniParse, FindsSectionsAndKeysByExactName) {
    const auto outcome = ini::parse_document("[CAR_0]\nDRIVER_NAME=Ana\n");
    ASSERT_TRUE(outcome.document);
    const ini::Document& document = *outcome.document;
    ASSERT_NE(document.find("CAR_0"), nullptr);
    EXPECT_EQ(document.find("car_0"), nullptr);
    const std::string* name = document.find("CAR_0")->find("DRIVER_NAME");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(*name, "Ana");
    EXPECT_EQ(document.find("CAR_0")->find("driver_name"), nullptr);
}

TEST(IniParse, SaysOnWhichLinesEachSectionAndKeyStand) {
    using Place = std::tuple<std::string, std::string, std::size_t, std::size_t>;
    const struct {
        const char* text;
        ini::Dialect dialect;
        std::vector<Place> expected;
    } cases[] = {
        // Comments and blank lines count as lines; a continuation extends its key.
        {"; top\r\n[A]\r\nKey = 1\r\n  more\r\n\r\n[B]\nX: 2", folded(),
         {{"A", "", 1, 1}, {"A", "key", 2, 3}, {"B", "", 5, 5}, {"B", "x", 6, 6}}},
        // Old Mac line ends; a repeated key or section, where allowed, is placed again.
        {"[A]\rK=1\r[A]\rK=2", lenient(), {{"A", "", 0, 0}, {"A", "K", 1, 1}, {"A", "", 2, 2}, {"A", "K", 3, 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<ini::Placement> placements;
        // The list of placements is an optional third argument, which the other tests leave out.
        ASSERT_TRUE(ini::parse_document(c.text, c.dialect, &placements).document);
        std::vector<Place> got;
        for (const auto& p : placements) got.emplace_back(p.section, p.key, p.first_line, p.last_line);
        EXPECT_EQ(got, c.expected);
    }
}

TEST(IniFormat, WritesTextThatReadsBackAsTheSameDocument) {
    struct Case {
        const char* name;
        std::string text;
        std::string line_end;
        std::string expected;
    };
    // Each section is written with a blank line after it, and each further line of a value starts
    // with a tab. An empty line inside a value becomes a lone tab, which the reader takes as a
    // blank line within the value because a continuation follows.
    const std::vector<Case> cases = {
        {"empty", "", "\n", ""},
        {"comments and spacing go", "; top\n[A]\nk = v ; c\nj: w\n\n[B]\n", "\n", "[A]\nk=v\nj=w\n\n[B]\n\n"},
        {"value of several lines", "[A]\nk = one\n\n  two\nz=1\n", "\n", "[A]\nk=one\n\t\n\ttwo\nz=1\n\n"},
        {"empty first line of a value", "[A]\nk =\n  two\n", "\n", "[A]\nk=\n\ttwo\n\n"},
        {"CR LF", "[A]\nk = a\n b\n", "\r\n", "[A]\r\nk=a\r\n\tb\r\n\r\n"},
    };
    for (const auto& c : cases) {
        const auto parsed = ini::parse_document(c.text);
        ASSERT_TRUE(parsed.document) << c.name << ": " << parsed.error;
        const std::string text = ini::format_document(*parsed.document, c.line_end);
        EXPECT_EQ(text, c.expected) << c.name;
        const auto again = ini::parse_document(text);
        ASSERT_TRUE(again.document) << c.name << ": " << again.error;
        // The documents are compared, not the texts, because formatting drops comments and
        // spacing. The CR LF case also shows that a value's inner line breaks do not depend on the
        // line end written.
        EXPECT_EQ(flatten(*again.document), flatten(*parsed.document)) << c.name;
    }
}

// The section holds a forward reference (full uses last, which stands below it), a key that refers
// to itself and two that refer to each other. Parsing must accept them all, since references are
// resolved only when a value is interpolated.
TEST(IniInterpolate, ResolvesReferencesWithinTheSection) {
    const auto outcome = ini::parse_document(
        "[CAR_0]\n"
        "first=Ana\n"
        "full=%(first)s %(last)s\n"
        "last=Lopez\n"
        "nested=<%(full)s>\n"
        "self=%(self)s\n"
        "ring_a=%(ring_b)s\n"
        "ring_b=%(ring_a)s\n"
        "Mixed=M\n");
    ASSERT_TRUE(outcome.document);
    const ini::Section& section = *outcome.document->find("CAR_0");

    struct Case {
        const char* raw;
        std::optional<std::string> value;
        std::string error;
    };
    // A result has either a value or an error text. "%(nested)s!" becomes "<%(full)s>!", then
    // "<%(first)s %(last)s>!", then "<Ana Lopez>!". A doubled percent sign yields one sign and
    // does not open a reference, so "%%(first)s" gives the literal "%(first)s". Circular
    // references end at the depth limit and are reported as nested too deep.
    const std::vector<Case> cases = {
        {"plain", "plain", ""},
        {"", "", ""},
        {"100%%", "100%", ""},
        {"%%(first)s", "%(first)s", ""},
        {"%(first)s", "Ana", ""},
        {"%(nested)s!", "<Ana Lopez>!", ""},
        {"%(Mixed)s", "M", ""},
        {"%(mixed)s", std::nullopt, "no key 'mixed' in section 'CAR_0' for a reference in '%(mixed)s'"},
        {"50%", std::nullopt, "\"%\" must be followed by \"%\" or \"(\", found: '%' in '50%'"},
        {"%d", std::nullopt, "\"%\" must be followed by \"%\" or \"(\", found: '%d' in '%d'"},
        {"%(first)", std::nullopt, "bad reference '%(first)' in '%(first)'"},
        {"%()s", std::nullopt, "bad reference '%()s' in '%()s'"},
        {"%(self)s", std::nullopt, "references nested more than 10 deep in '%(self)s'"},
        {"%(ring_a)s", std::nullopt, "references nested more than 10 deep in '%(ring_a)s'"},
    };
    for (const auto& c : cases) {
        const auto result = ini::interpolate(section, c.raw);
        EXPECT_EQ(result.value, c.value) << c.raw;
        EXPECT_EQ(result.error, c.error) << c.raw;
    }
}

TEST(IniInterpolate, DepthLimitAllowsTenLevelsAndFoldsNamesWithTheDialect) {
    // Ten levels of values holding references resolve; the eleventh does not.
    std::string text = "[S]\nv0=end\n";
    // Each value refers to the one before it and adds a percent sign, so the signs in the result
    // count the values passed through.
    for (int k = 1; k <= 11; ++k) text += "v" + std::to_string(k) + "=%(v" + std::to_string(k - 1) + ")s%%\n";
    const auto outcome = ini::parse_document(text, folded());
    ASSERT_TRUE(outcome.document) << outcome.error;
    const ini::Section& section = *outcome.document->find("S");
    // The raw text and v9 down to v1 make ten levels that hold references, and v0 is plain text.
    // The result is "end" with nine signs, one for each of v9 to v1. Starting from v10 makes
    // eleven levels and fails.
    EXPECT_EQ(ini::interpolate(section, "%(V9)s", folded()).value, "end" + std::string(9, '%'));
    EXPECT_EQ(ini::interpolate(section, "%(v10)s", folded()).value, std::nullopt);
    // Folding follows the dialect given to this call, not the one the section was read with.
    // Without it "V0" is looked up as written, and the stored key is "v0".
    EXPECT_EQ(ini::interpolate(section, "%(V0)s").value, std::nullopt);
}

TEST(IniLines, SplitKeepsEveryByteAndEnding) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::pair<std::string, std::string>> lines;
    };
    // CR LF is one ending, but LF CR is two, with an empty line between them. A last line without
    // a break has an empty ending, and a final break adds no further line. The case with a zero
    // byte gives its length, because the string would otherwise stop at that byte.
    const std::vector<Case> cases = {
        {"empty", "", {}},
        {"LF", "a\nb\n", {{"a", "\n"}, {"b", "\n"}}},
        {"CR LF", "a\r\n\r\nb\r\n", {{"a", "\r\n"}, {"", "\r\n"}, {"b", "\r\n"}}},
        {"CR", "a\rb", {{"a", "\r"}, {"b", ""}}},
        {"LF CR is two ends", "a\n\rb", {{"a", "\n"}, {"", "\r"}, {"b", ""}}},
        {"mixed, open last line", "a\r\nb\nc\rd", {{"a", "\r\n"}, {"b", "\n"}, {"c", "\r"}, {"d", ""}}},
        {"final CR alone", "a\r", {{"a", "\r"}}},
        {"bytes of any encoding", std::string("\xE9t\xE9\x00\xFF\n", 6), {{std::string("\xE9t\xE9\x00\xFF", 5), "\n"}}},
    };
    for (const auto& c : cases) {
        std::vector<std::pair<std::string, std::string>> got;
        std::string joined;
        for (const auto& line : ini::split_lines(c.bytes)) {
            got.emplace_back(line.text, line.ending);
            joined += line.text + line.ending;
        }
        EXPECT_EQ(got, c.lines) << c.name;
        // Texts and endings joined in order must give back the input, so code that edits single
        // lines can leave all other bytes as they were.
        EXPECT_EQ(joined, c.bytes) << c.name;
    }
}

// The name comes back trimmed and in upper case, and bytes outside ASCII stay as they are. The
// rules differ from the document reader's: text after the closing bracket means the line is no
// header here, while "[]" is one with an empty name. An empty name is therefore not the same as no
// header.
TEST(IniLines, RecognisesSectionHeaders) {
    struct Case {
        std::string text;
        std::optional<std::string> name;
    };
    const std::vector<Case> cases = {
        {"[basic]", "BASIC"},
        {"  [ Post_Process ]\t", "POST_PROCESS"},
        {"[]", ""},
        {"[BASIC] ; note", std::nullopt},
        {"; [BASIC]", std::nullopt},
        {"[BASIC", std::nullopt},
        {"KEY=[x]", std::nullopt},
        {"[caf\xE9]", "CAF\xE9"},
    };
    for (const auto& c : cases) EXPECT_EQ(ini::line_section_name(c.text), c.name) << c.text;
}

// Keys above the first header belong to the section with the empty name for the reader; the
// editor edits the same lines, and never adds a "[]" header for them.
TEST(IniEditor, KeysAboveTheFirstHeaderAreEditedWhereTheReaderFindsThem) {
    struct Case {
        const char* what;
        std::string bytes;
        bool remove;
        std::string edited;
        std::optional<std::string> read;  // find_key_value(edited, "", "A")
    };
    // A replaced line keeps its own ending, here CR LF in a file that also uses LF. An added key
    // goes just before the first header, below any comment there. If the last line has no break it
    // gets one first, so "B=1" becomes "B=1\nA=5\n".
    const std::vector<Case> cases = {
        {"replaced above the header", "A=1\r\n[S]\nA=2\n", false, "A=5\r\n[S]\nA=2\n", "5"},
        {"added above the first header", "; top\n[S]\nA=2\n", false, "; top\nA=5\n[S]\nA=2\n", "5"},
        {"added to a file without headers", "B=1", false, "B=1\nA=5\n", "5"},
        {"added to an empty file", "", false, "A=5\n", "5"},
        {"removed above the header only", "A=1\n[S]\nA=2\n", true, "[S]\nA=2\n", std::nullopt},
        {"nothing to remove", "[S]\nA=2\n", true, "[S]\nA=2\n", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The value is passed for removals too, but does not show up in their results.
        const std::string edited = ini::edit_key_line(c.bytes, "", "A", "5", c.remove);
        EXPECT_EQ(edited, c.edited);
        // Reading the edited text back checks that editor and reader agree on what belongs to the
        // empty name. After the removal nothing is found, although [S] still has its own A=2.
        EXPECT_EQ(ini::find_key_value(edited, "", "A"), c.read);
        EXPECT_EQ(edited.find("[]"), std::string::npos);
    }
}

}  // namespace
