/*
 * Runs tables of small texts through the CSV parser and compares the rows and the error that come
 * back. One table holds texts that must parse, including odd quoting and mixed line ends. The
 * other holds texts that end inside a quoted field, where the outcome carries an error and also
 * the rows finished before it. The cases share no state, so a new one can be added anywhere in its
 * table.
 */
#include "core/csv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace csv = quelvar::csv;
using Rows = std::vector<csv::Row>;

TEST(CsvParse, ReadsRecordsAndQuotedFields) {
    struct Case {
        const char* name;
        std::string text;
        Rows expected;
    };
    // Near-empty inputs differ: no text gives no rows, a blank line gives a row without cells, and
    // a pair of quotes gives a row with one empty cell. A quote opens a quoted field only at the
    // field's start. In "a"b"c the second quote closes the field, b is appended, and the third
    // quote is plain text, which gives ab"c.
    const std::vector<Case> cases = {
        {"empty text", "", {}},
        {"one record without final break", "Type,ID", {{"Type", "ID"}}},
        {"final LF adds no record", "a,b\n", {{"a", "b"}}},
        {"CRLF records", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
        {"lone CR ends a record", "a\rb", {{"a"}, {"b"}}},
        {"empty line is an empty row", "a\n\nb\n", {{"a"}, {}, {"b"}}},
        {"empty CRLF line is one empty row", "a\r\n\r\nb", {{"a"}, {}, {"b"}}},
        {"leading empty line", "\nType,ID\n", {{}, {"Type", "ID"}}},
        {"short and long rows kept", "a,b,c\nd\ne,f,g,h\n", {{"a", "b", "c"}, {"d"}, {"e", "f", "g", "h"}}},
        {"empty cells", ",\na,,b,\n", {{"", ""}, {"a", "", "b", ""}}},
        {"blanks kept", " a , b \n", {{" a ", " b "}}},
        {"quoted comma", "\"a,b\",c\n", {{"a,b", "c"}}},
        {"doubled quote", "\"say \"\"hi\"\"\",x\n", {{"say \"hi\"", "x"}}},
        {"quoted LF kept", "\"line1\nline2\",x\ny\n", {{"line1\nline2", "x"}, {"y"}}},
        {"quoted CRLF kept byte for byte", "\"a\r\nb\"\r\nc", {{"a\r\nb"}, {"c"}}},
        {"only an empty quoted cell", "\"\"\n", {{""}}},
        {"empty quoted cells", "\"\",\"\"", {{"", ""}}},
        {"quote inside unquoted field is literal", "ab\"c,d\n", {{"ab\"c", "d"}}},
        {"text after closing quote appended", "\"ab\"cd,e\n", {{"abcd", "e"}}},
        {"quote after appended text is literal", "\"a\"b\"c\n", {{"ab\"c"}}},
        {"closed quote at end of text", "x,\"y\"", {{"x", "y"}}},
        {"trailing comma at end of text", "a,", {{"a", ""}}},
        {"UTF-8 cells untouched", "Typ\xC3\xA9,\xE2\x9C\x93\n", {{"Typ\xC3\xA9", "\xE2\x9C\x93"}}},
        {"BOM is not dropped here", "\xEF\xBB\xBFType,ID", {{"\xEF\xBB\xBFType", "ID"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto outcome = csv::parse(c.text);
        EXPECT_TRUE(outcome.ok()) << outcome.error.value_or("");
        EXPECT_EQ(outcome.rows, c.expected);
    }
}

TEST(CsvParse, UnterminatedQuoteIsAnErrorThatKeepsEarlierRows) {
    struct Case {
        const char* name;
        std::string text;
        Rows rows_before;
        std::string line_word;
    };
    const std::vector<Case> cases = {
        {"open quote alone", "\"", {}, "line 1"},
        {"open quote after records", "Type,ID\ncar,\"abc\n", {{"Type", "ID"}}, "line 2"},
        {"doubled quote does not close", "a\n\"x\"\"", {{"a"}}, "line 2"},
        {"line breaks inside are counted", "a\r\nb\r\n\"x\ny", {{"a"}, {"b"}}, "line 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto outcome = csv::parse(c.text);
        // This must stop the test, because the checks below dereference the error.
        ASSERT_FALSE(outcome.ok());
        EXPECT_NE(outcome.error->find("unterminated"), std::string::npos) << *outcome.error;
        EXPECT_NE(outcome.error->find(c.line_word), std::string::npos) << *outcome.error;
        EXPECT_EQ(outcome.rows, c.rows_before);
    }
}

}  // namespace
