#pragma once
// The INI toolkit shared by every reader and editor of the game's and the extension's files.
// Two ways in: a whole document parsed under a dialect (strict about duplicates, "%" references
// resolved on request), and line-level access that finds or changes one key while every other
// byte of the file stays as it was.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quelvar::ini {

struct Section {
    std::string name;
    std::vector<std::pair<std::string, std::string>> entries;  // file order
    const std::string* find(std::string_view key) const;       // exact match
};

struct Document {
    std::vector<Section> sections;  // file order
    const Section* find(std::string_view name) const;  // exact match
    Section* find(std::string_view name);
};

// The common dialect: "[NAME]" opens a section (the name exactly as written between the
// brackets; "DEFAULT" is a section like any other); a key line is key, the first "=" or ":",
// value (both trimmed); a more deeply indented line continues the previous value on a new
// line; "#" and ";" start a comment line; with `inline_comments`, ";" at the start of the line
// or after white space ends the value. White space is Unicode white space.
struct Dialect {
    bool inline_comments = true;
    bool hash_inline_comments = false;  // "#" after white space ends the value as well
    bool lower_case_keys = false;       // keys folded to lower case instead of kept as written
    bool strict = true;                 // a duplicate section, or key within a section, is an error
};

struct [[nodiscard]] ParseOutcome {
    std::optional<Document> document;
    std::string error;  // what made the text unreadable, with its line number
};
// `text` must already be known to be UTF-8; CR LF, LF and CR all end a line. A key line before
// the first section, or any line that fits none of the forms, is an error. A text that begins
// with a byte-order mark is refused: the mark would be the first character of the first line,
// which then fits none of the forms.
// Where the document's sections and keys stand in the text, for a caller that changes the
// text line by line and must agree with the document about which line is which: 0-based line
// numbers as split_lines counts them.
struct Placement {
    std::string section;
    std::string key;          // as the document holds it; empty for the section's header line
    std::size_t first_line;   // the header, or the key line
    std::size_t last_line;    // the key's last continuation line; the header line for a header
};
ParseOutcome parse_document(std::string_view text, const Dialect& dialect = {},
                            std::vector<Placement>* placements = nullptr);

// The document as text that parse_document reads back as the same document: "[NAME]", one
// "key=value" line per key (the later lines of a value of several lines indented by a tab), and
// an empty line after every section. Comments and layout of a file it was read from are not kept.
std::string format_document(const Document& document, std::string_view line_end = "\n");

struct [[nodiscard]] InterpolateOutcome {
    std::optional<std::string> value;
    std::string error;
};
// A raw value with its references resolved: "%%" reads "%", "%(key)s" the value of that key
// of `section` (resolved in turn); any other "%" is an error, as is a reference to a missing key
// or one nested too deeply. The key named in a reference is folded as `dialect` folds keys.
InterpolateOutcome interpolate(const Section& section, std::string_view raw, const Dialect& dialect = {});

// The line level: bytes in, bytes out, never decoded, so a file in any encoding (UTF-8,
// Windows-1252, broken) keeps every byte the caller did not ask to change. Section and key
// names are ASCII: they are matched after trimming ASCII white space and upper-casing ASCII
// letters. A byte-order mark at the start of the file (an editor's habit on Windows) is kept
// where it stands and read past: a header right behind it opens its section.

// One line as stored: its bytes, and its ending ("\r\n", "\n", "\r", or empty for a last line
// without one). Joining every text and ending gives the file back byte for byte.
struct Line {
    std::string text;
    std::string ending;
};
std::vector<Line> split_lines(std::string_view bytes);

// The name of the section a line opens: the line without surrounding white space begins with
// "[" and ends with "]"; the name is what lies between, trimmed and upper-cased. Nothing for any
// other line, so "[BASIC] ; note" opens no section.
std::optional<std::string> line_section_name(std::string_view text);

// The raw value of the first key line of `key` in a section named `section`: the text after
// the first "=" of the trimmed line. A key line's key is the text before that "=", trimmed and
// upper-cased. Lines before the first header belong to the section with the empty name.
std::optional<std::string> find_key_value(std::string_view bytes, std::string_view section, std::string_view key);

// Sets every key line of `key` in every section named `section` to "KEY=value" (`key` and
// `section` trimmed, their case kept), or with `remove` drops those lines. A missing key is
// added as the last line of the first such section, right above the next header or at the end;
// a missing section is added at the end. The empty section is the lines before the first
// header, as find_key_value reads them. A replaced line keeps a CR LF ending, a new line ends
// with LF; every other byte stays as it was.
std::string edit_key_line(std::string_view bytes, std::string_view section, std::string_view key,
                          std::string_view value, bool remove);

}  // namespace quelvar::ini
