/*
 * Splits the text into rows in one pass over its bytes with a small state machine. A cell is
 * collected in `field` and moved into `row` at a comma or the end of its record, and the row moves
 * into the outcome at a line break. Working on single bytes is enough for UTF-8, since the bytes
 * of a longer character never equal a comma, a quote or a line break.
 */
#include "core/csv.h"

#include <cstddef>

namespace quelvar::csv {
namespace {

// StartRecord and StartField differ at a line break and at the end of the text: after "a," a break
// still adds an empty cell, while a break at the start of a record gives a row with no cells.
enum class State { StartRecord, StartField, InField, InQuoted, QuoteInQuoted };

bool is_line_break(char c) { return c == '\n' || c == '\r'; }

}  // namespace

ParseOutcome parse(std::string_view text) {
    ParseOutcome outcome;
    Row row;
    std::string field;
    State state = State::StartRecord;
    std::size_t line = 1;             // for the error text only
    std::size_t quote_opened_on = 0;  // line of the quote that opened the current field

    const auto end_field = [&] {
        row.push_back(std::move(field));
        field.clear();
    };
    // Leaves `field` alone, so a record with cells needs end_field called first.
    const auto end_record = [&] {
        outcome.rows.push_back(std::move(row));
        row.clear();
        state = State::StartRecord;
    };

    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Counts CRLF once, at its CR. The look back matters inside quotes, where both bytes come
        // through this loop.
        if (c == '\r' || (c == '\n' && !(i > 0 && text[i - 1] == '\r'))) ++line;

        // A CR directly followed by LF is one break; the LF is consumed with it so that it
        // cannot end a second, empty record.
        const auto swallow_crlf = [&] {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        };

        switch (state) {
            case State::StartRecord:
                if (is_line_break(c)) {
                    swallow_crlf();
                    end_record();
                    break;
                }
                state = State::StartField;
                [[fallthrough]];
            case State::StartField:
                if (c == '"') {
                    state = State::InQuoted;
                    quote_opened_on = line;
                } else if (c == ',') {
                    end_field();
                } else if (is_line_break(c)) {
                    swallow_crlf();
                    end_field();
                    end_record();
                } else {
                    field.push_back(c);
                    state = State::InField;
                }
                break;
            case State::InField:
                if (c == ',') {
                    end_field();
                    state = State::StartField;
                } else if (is_line_break(c)) {
                    swallow_crlf();
                    end_field();
                    end_record();
                } else {
                    field.push_back(c);
                }
                break;
            case State::InQuoted:
                if (c == '"') {
                    state = State::QuoteInQuoted;
                } else {
                    field.push_back(c);
                }
                break;
            case State::QuoteInQuoted:
                // In "a""b" the second quote leads to this state; the third adds one quote to the
                // cell and returns to the quoted text, giving a"b.
                if (c == '"') {
                    field.push_back('"');
                    state = State::InQuoted;
                } else if (c == ',') {
                    end_field();
                    state = State::StartField;
                } else if (is_line_break(c)) {
                    swallow_crlf();
                    end_field();
                    end_record();
                } else {
                    // `"ab"cd` reads as abcd: hand-edited lists do this, and refusing them
                    // would help nobody.
                    field.push_back(c);
                    state = State::InField;
                }
                break;
        }
    }

    // Text without a final break still owes its last record: "a,b" gives two cells, and "a," a
    // second, empty one. An open quote drops the unfinished record, but the rows before it stay in
    // the outcome.
    switch (state) {
        case State::StartRecord: break;
        case State::InQuoted:
            outcome.error = "unterminated quoted field starting on line " + std::to_string(quote_opened_on);
            break;
        case State::StartField:
        case State::InField:
        case State::QuoteInQuoted:
            end_field();
            end_record();
            break;
    }
    return outcome;
}

}  // namespace quelvar::csv
