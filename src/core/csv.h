#pragma once
// The program's one CSV reader: comma separated, double-quote quoted, as the content lists
// and the custom list in a progress bundle are written by spreadsheets and by hand.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quelvar::csv {

using Row = std::vector<std::string>;

struct [[nodiscard]] ParseOutcome {
    // Every record read before an error (all of them when there is none).
    std::vector<Row> rows;
    // What made the text unreadable; nothing when it was read to the end.
    std::optional<std::string> error;
    bool ok() const { return !error.has_value(); }
};

// Reads UTF-8 text (a byte-order mark is the caller's to drop) into rows of cells.
// - Records end at LF, CRLF or a lone CR; a break at the very end adds no empty record.
// - A quoted field may hold commas, line breaks (kept byte for byte) and doubled quotes.
// - Rows keep the number of cells they have; an empty line is an empty row, while a line
//   holding only "" is a row of one empty cell.
// - Leniency matches the widely used readers: a quote inside an unquoted field is a literal
//   character, and text after a closing quote is appended to the field.
// - A quoted field still open at the end of the text is an error.
ParseOutcome parse(std::string_view text);

}  // namespace quelvar::csv
