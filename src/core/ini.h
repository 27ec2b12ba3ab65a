#pragma once
// The INI toolkit shared by every reader and editor of the game's and the extension's files.
// Two ways in: a whole document parsed under a dialect (strict about duplicates, "%" references
// resolved on request), and line-level access that finds or changes one key while every other
// byte of the file stays as it was.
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
ParseOutcome parse_document(std::string_view text, const Dialect& dialect = {});

struct [[nodiscard]] InterpolateOutcome {
    std::optional<std::string> value;
    std::string error;
};
// A raw value with its references resolved: "%%" reads "%", "%(key)s" the value of that key
// of `section` (resolved in turn); any other "%" is an error, as is a reference to a missing key
// or one nested too deeply. The key named in a reference is folded as `dialect` folds keys.
InterpolateOutcome interpolate(const Section& section, std::string_view raw, const Dialect& dialect = {});

}  // namespace quelvar::ini
