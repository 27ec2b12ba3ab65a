/*
 * Handles INI text in two separate ways. The first parses the whole text into sections and entries
 * under a dialect's rules, can write such a document out again, and expands references between the
 * keys of one section. The second works on the raw lines: it looks up or changes one key and
 * copies the other lines through, comments included, with their own line endings. The two differ
 * in what they accept: the line functions ignore ASCII case, know no continuation lines and trim
 * ASCII white space alone, while the parser follows its dialect and knows Unicode's spaces.
 */
#include "core/ini.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "core/values.h"

namespace quelvar::ini {

namespace {

// A code point and its length in bytes. The text is meant to be UTF-8; a stray byte reads as a
// one-byte character that is not white space, so no input can throw the reader off.
struct CodePoint {
    char32_t value;
    std::size_t length;
};

// Needs `at` inside the text. The lead byte gives the length and the top bits, and each following
// byte adds six more: E3 80 80 starts with 3, becomes 0xC0 and then 0x3000, a wide space of length
// 3.
CodePoint decode_at(std::string_view text, std::size_t at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    std::size_t length = 1;
    char32_t value = byte;
    if (byte >= 0xF0) {
        length = 4;
        value = byte & 0x07;
    } else if (byte >= 0xE0) {
        length = 3;
        value = byte & 0x0F;
    } else if (byte >= 0xC0) {
        length = 2;
        value = byte & 0x1F;
    } else {
        return {value, 1};
    }
    // A sequence cut off by the end of the text or broken by a wrong byte counts as one byte, so a
    // caller that adds the length moves on and reads the next byte afresh.
    if (at + length > text.size()) return {0xFFFD, 1};
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80) return {0xFFFD, 1};
        value = (value << 6) | (next & 0x3F);
    }
    return {value, length};
}

// The white space of the files' own tools: ASCII's, the separators 0x1C..0x1F, and Unicode's
// spaces and line separators.
bool is_space(char32_t c) {
    if (c == ' ' || (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x1F)) return true;
    if (c < 0x85) return false;
    return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

// Gives the text's size when there is nothing but white space, which makes strip_left answer an
// empty view.
std::size_t first_non_space(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const CodePoint cp = decode_at(text, at);
        if (!is_space(cp.value)) break;
        at += cp.length;
    }
    return at;
}

std::string_view strip_left(std::string_view text) { return text.substr(first_non_space(text)); }

std::string_view strip_right(std::string_view text) {
    // Walk forward so that a multi-byte space is recognised as a whole.
    std::size_t end = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const CodePoint cp = decode_at(text, at);
        at += cp.length;
        // `end` moves past a character that is not a space, so spaces between words stay and those
        // after the last word fall away.
        if (!is_space(cp.value)) end = at;
    }
    return text.substr(0, end);
}

std::string_view strip(std::string_view text) { return strip_right(strip_left(text)); }

// Indentation in characters, so that a line indented with one wide space and one indented with
// one plain space count as equally deep.
std::size_t indent_of(std::string_view line) {
    std::size_t count = 0;
    std::size_t at = 0;
    while (at < line.size()) {
        const CodePoint cp = decode_at(line, at);
        if (!is_space(cp.value)) break;
        at += cp.length;
        ++count;
    }
    return count;
}

// Where an inline comment starts: the earliest comment sign at the start of the line or right
// after white space.
std::size_t inline_comment_start(std::string_view line, const Dialect& dialect) {
    // Starting as true lets a sign in the first column count. "a ;b" has its comment at 2, while
    // "a;b" has none, because the sign follows a letter.
    bool after_space = true;
    std::size_t at = 0;
    while (at < line.size()) {
        const CodePoint cp = decode_at(line, at);
        if (after_space && (cp.value == ';' || (dialect.hash_inline_comments && cp.value == '#'))) return at;
        after_space = is_space(cp.value);
        at += cp.length;
    }
    return std::string_view::npos;
}

std::string in_quotes(std::string_view text) { return values::quote_text(text, '\''); }

std::string at_line(std::size_t number, std::string_view what) { return "line " + std::to_string(number) + ": " + std::string(what); }

// Working data for one section during the parse. `value_lines` runs parallel to the section's
// entries, so both must grow together; the indexes stay right when the vectors move their
// contents.
struct OpenSection {
    std::size_t index;                                   // into the document's sections
    std::unordered_map<std::string, std::size_t> keys;   // key -> entry index
    std::vector<std::vector<std::string>> value_lines;   // per entry, until joined
};

}  // namespace

// Compares the key exactly, so with a dialect that lowers keys the caller must pass a lowered one.
// The pointer leads into `entries` and does not outlast a change to them.
const std::string* Section::find(std::string_view key) const {
    for (const auto& [name, value] : entries)
        if (name == key) return &value;
    return nullptr;
}

const Section* Document::find(std::string_view name) const {
    for (const auto& section : sections)
        if (section.name == name) return &section;
    return nullptr;
}

Section* Document::find(std::string_view name) {
    for (auto& section : sections)
        if (section.name == name) return &section;
    return nullptr;
}

// Runs in two stages: the lines are sorted into sections and value lines first, and the values are
// joined once the text has ended. An error gives no document, but `placements` may by then hold
// what was read before it. Placements count lines from 0, error texts from 1.
ParseOutcome parse_document(std::string_view text, const Dialect& dialect, std::vector<Placement>* placements) {
    // Left in, the mark would be read as part of the first line, and a header there would no
    // longer start with "[".
    if (text.starts_with(values::UTF8_BOM)) return {std::nullopt, at_line(1, "the text begins with a byte-order mark")};

    Document document;
    std::vector<OpenSection> open;                    // parallel to document.sections
    std::unordered_map<std::string, std::size_t> by_name;
    OpenSection* current = nullptr;
    constexpr std::size_t kNoKey = std::string_view::npos;
    std::size_t current_key = kNoKey;                 // entry index of the key a continuation extends
    std::size_t indent_level = 0;

    std::size_t number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        // LF, CR and CRLF each end one line. A break at the very end adds no further line, because
        // the loop stops once `start` reaches the size.
        std::size_t end = text.find_first_of("\r\n", start);
        std::size_t next = text.size();
        if (end == std::string_view::npos) {
            end = text.size();
        } else {
            next = end + 1;
            if (text[end] == '\r' && next < text.size() && text[next] == '\n') ++next;
        }
        const std::string_view line = text.substr(start, end - start);
        start = next;
        ++number;

        std::size_t comment = dialect.inline_comments ? inline_comment_start(line, dialect) : std::string_view::npos;
        const std::string_view stripped = strip(line);
        // A line whose first visible character is a comment sign is dropped whole, whatever the
        // dialect says of inline comments; this also holds between the lines of a longer value.
        if (!stripped.empty() && (stripped.front() == '#' || stripped.front() == ';')) comment = 0;
        const std::string_view value = strip(line.substr(0, std::min(comment, line.size())));

        if (value.empty()) {
            // A blank line inside a value is kept as an empty line of it; one that carries a
            // comment is not. Trailing empty lines are dropped when the value is joined.
            if (comment == std::string_view::npos && current && current_key != kNoKey)
                current->value_lines[current_key].emplace_back();
            continue;
        }

        const std::size_t indent = indent_of(line);
        // Depth is measured against the line that holds the key, since continuation lines leave
        // `indent_level` as it is. After "a=1" at depth 0, both "    x" and " y" extend the value,
        // and so does an indented "[b]", which is why this test comes before the one for headers.
        if (current && current_key != kNoKey && indent > indent_level) {
            current->value_lines[current_key].emplace_back(value);
            // The last placement belongs to the key being extended: a key line adds its own, and a
            // header clears `current_key`.
            if (placements) placements->back().last_line = number - 1;
            continue;
        }
        indent_level = indent;

        // The last bracket closes the name, so "[a]b]" names "a]b", and text after it is ignored.
        // "[]" closes at 1 and is no header; it goes on to be tried as a key line.
        const std::size_t close = value.rfind(']');
        if (value.front() == '[' && close != std::string_view::npos && close >= 2) {
            std::string name(value.substr(1, close - 1));
            const auto found = by_name.find(name);
            if (found != by_name.end()) {
                if (dialect.strict) return {std::nullopt, at_line(number, "section " + in_quotes(name) + " appears twice")};
                // A lenient dialect goes back to the first section of that name, and further keys
                // are added there.
                current = &open[found->second];
            } else {
                // The name is copied into the index before the next line moves it away, and the
                // size taken here is the position the new section is about to get.
                by_name.emplace(name, document.sections.size());
                document.sections.push_back(Section{std::move(name), {}});
                // Growing `open` may move its elements, so `current` has to be set again right
                // after.
                open.push_back(OpenSection{document.sections.size() - 1, {}, {}});
                current = &open.back();
            }
            if (placements) placements->push_back({document.sections[current->index].name, {}, number - 1, number - 1});
            // With no key yet, an indented line below a header is read as a line of its own.
            current_key = kNoKey;
            continue;
        }
        if (!current) return {std::nullopt, at_line(number, "a key line before the first section")};

        // Whichever sign comes first divides the line: "a:b=c" is key "a" with the value "b=c".
        const std::size_t delimiter = value.find_first_of("=:");
        const std::string_view raw_key =
            delimiter == std::string_view::npos ? std::string_view{} : strip_right(value.substr(0, delimiter));
        if (raw_key.empty())
            return {std::nullopt, at_line(number, "neither a section, a key line nor a comment: " + in_quotes(line))};
        std::string key = dialect.lower_case_keys ? values::to_lower(raw_key) : std::string(raw_key);
        const std::string_view entry_value = strip(value.substr(delimiter + 1));

        Section& section = document.sections[current->index];
        const auto known = current->keys.find(key);
        if (known != current->keys.end()) {
            if (dialect.strict)
                return {std::nullopt, at_line(number, "key " + in_quotes(key) + " appears twice in section " +
                                                          in_quotes(section.name))};
            // Under a lenient dialect the later value replaces all lines of the earlier one, while
            // the entry keeps its first position.
            current->value_lines[known->second] = {std::string(entry_value)};
            current_key = known->second;
            if (placements) placements->push_back({section.name, key, number - 1, number - 1});
        } else {
            if (placements) placements->push_back({section.name, key, number - 1, number - 1});
            // The index and the placement need the key before it is moved into the entry. The
            // entry's text stays empty until the final joining.
            current->keys.emplace(key, section.entries.size());
            section.entries.emplace_back(std::move(key), std::string());
            current->value_lines.push_back({std::string(entry_value)});
            current_key = section.entries.size() - 1;
        }
    }

    // The lines "1", "2" and an empty one join to "1\n2\n", and stripping the right end leaves
    // "1\n2"; an empty line between two others survives.
    for (const OpenSection& section : open) {
        auto& entries = document.sections[section.index].entries;
        for (std::size_t k = 0; k < entries.size(); ++k) {
            std::string joined;
            for (std::size_t l = 0; l < section.value_lines[k].size(); ++l) {
                if (l) joined += '\n';
                joined += section.value_lines[k][l];
            }
            entries[k].second = std::string(strip_right(joined));
        }
    }
    return {std::move(document), {}};
}

// A line break inside a value is written as `line_end` and a tab, which makes the rest deeper than
// its key and so a continuation when parsed. The blank line after a section is dropped from its
// last value on reading.
std::string format_document(const Document& document, std::string_view line_end) {
    std::string text;
    for (const auto& section : document.sections) {
        text += "[" + section.name + "]";
        text += line_end;
        for (const auto& [key, value] : section.entries) {
            text += key + "=";
            for (const char c : value) {
                if (c == '\n') {
                    text += line_end;
                    text += '\t';
                } else {
                    text += c;
                }
            }
            text += line_end;
        }
        text += line_end;
    }
    return text;
}

namespace {

// The first text counts as depth 1, so ten levels work and the eleventh fails. This also ends a
// key that refers to itself, as in a=%(a)s.
constexpr int kMaxReferenceDepth = 10;

// Appends the expanded text to `out` and answers an error text, or nothing on success. After an
// error `out` may hold a part of the result, which interpolate discards.
std::optional<std::string> expand(const Section& section, std::string_view raw, const Dialect& dialect, int depth,
                                  std::string& out) {
    if (depth > kMaxReferenceDepth) return "references nested more than " + std::to_string(kMaxReferenceDepth) + " deep";
    std::string_view rest = raw;
    while (!rest.empty()) {
        const std::size_t percent = rest.find('%');
        if (percent == std::string_view::npos) {
            out += rest;
            break;
        }
        out += rest.substr(0, percent);
        rest.remove_prefix(percent);
        // "%%" stands for one percent sign. When "%" is the last character this substr is empty,
        // so it matches neither form and ends in the error below.
        if (rest.substr(1, 1) == "%") {
            out += '%';
            rest.remove_prefix(2);
        } else if (rest.substr(1, 1) == "(") {
            const std::size_t close = rest.find(')', 2);
            // In "%(dir)s/x" the bracket closes at 5, the name is the three characters from 2, and
            // seven characters are removed, leaving "/x". An empty name or a missing "s" is
            // refused.
            if (close == std::string_view::npos || close == 2 || rest.substr(close + 1, 1) != "s")
                return "bad reference " + in_quotes(rest);
            const std::string_view name = rest.substr(2, close - 2);
            rest.remove_prefix(close + 2);
            const std::string key = dialect.lower_case_keys ? values::to_lower(name) : std::string(name);
            const std::string* value = section.find(key);
            if (!value) return "no key " + in_quotes(key) + " in section " + in_quotes(section.name) + " for a reference";
            // A value without a percent sign is added directly and uses up no depth; others are
            // expanded in turn with the same section's keys.
            if (value->find('%') == std::string::npos) {
                out += *value;
            } else if (auto error = expand(section, *value, dialect, depth + 1, out)) {
                return error;
            }
        } else {
            return "\"%\" must be followed by \"%\" or \"(\", found: " + in_quotes(rest);
        }
    }
    return std::nullopt;
}

}  // namespace

InterpolateOutcome interpolate(const Section& section, std::string_view raw, const Dialect& dialect) {
    std::string out;
    if (auto error = expand(section, raw, dialect, 1, out)) return {std::nullopt, *error + " in " + in_quotes(raw)};
    return {std::move(out), {}};
}

}  // namespace quelvar::ini

namespace quelvar::ini {

namespace {

bool is_ascii_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r') || (c >= '\x1c' && c <= '\x1f'); }

std::string_view strip_ascii(std::string_view text) {
    while (!text.empty() && is_ascii_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_ascii_space(text.back())) text.remove_suffix(1);
    return text;
}

// Changes a to z alone, so the bytes of longer UTF-8 characters pass through and names outside
// ASCII must match exactly.
std::string upper_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// The upper-cased key of a key line, or nothing when the trimmed line holds no "=".
std::optional<std::string> line_key(std::string_view stripped) {
    // A commented line such as ";a=1" gives the key ";A", which does not match "A", so callers
    // need no test for comments.
    const std::size_t equals = stripped.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    return upper_ascii(strip_ascii(stripped.substr(0, equals)));
}

}  // namespace

// Keeps each line's ending beside its text, so joining both in order gives the input back byte for
// byte. "a\r\nb" becomes "a" with CRLF and "b" with no ending.
std::vector<Line> split_lines(std::string_view bytes) {
    std::vector<Line> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.push_back({std::string(bytes.substr(start)), {}});
            break;
        }
        const std::size_t length = bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n' ? 2 : 1;
        lines.push_back({std::string(bytes.substr(start, end - start)), std::string(bytes.substr(end, length))});
        start = end + length;
    }
    return lines;
}

std::optional<std::string> line_section_name(std::string_view text) {
    const std::string_view stripped = strip_ascii(text);
    // The bracket must be the last visible character, so a header followed by a comment is not one
    // here. "[ Video ]" gives "VIDEO".
    if (stripped.size() < 2 || stripped.front() != '[' || stripped.back() != ']') return std::nullopt;
    return upper_ascii(strip_ascii(stripped.substr(1, stripped.size() - 2)));
}

namespace {


// The first line's byte-order mark, when it has one: kept in the file, not read as text.
std::string_view leading_mark(const std::vector<Line>& lines) {
    return !lines.empty() && lines.front().text.starts_with(values::UTF8_BOM) ? values::UTF8_BOM : std::string_view();
}

}  // namespace

// Answers the first matching line, searching each section of that name in turn. An empty section
// name means the lines before the first header.
std::optional<std::string> find_key_value(std::string_view bytes, std::string_view section, std::string_view key) {
    const std::string target_section = upper_ascii(strip_ascii(section));
    const std::string target_key = upper_ascii(strip_ascii(key));
    std::string current;
    const std::vector<Line> lines = split_lines(bytes);
    std::string_view mark = leading_mark(lines);
    for (const Line& line : lines) {
        const std::string_view stripped = strip_ascii(std::string_view(line.text).substr(mark.size()));
        // The mark belongs to the first line alone; clearing it keeps later lines from losing
        // their first bytes.
        mark = {};
        if (stripped.empty()) continue;
        if (auto name = line_section_name(stripped)) {
            current = std::move(*name);
            continue;
        }
        if (current != target_section) continue;
        // The value is what follows the first "=", with spaces right after the sign kept: "a = 1 "
        // gives " 1". A match means the line has that sign, so find succeeds.
        if (line_key(stripped) == target_key) return std::string(stripped.substr(stripped.find('=') + 1));
    }
    return std::nullopt;
}

// Answers the new text and leaves the writing to the caller. Lines that hold the key are replaced
// or dropped where they stand, repeated ones included; a missing key goes at the end of its first
// section, and a missing section is added at the end of the text.
std::string edit_key_line(std::string_view bytes, std::string_view section, std::string_view key,
                          std::string_view value, bool remove) {
    const std::string_view section_name = strip_ascii(section);
    const std::string_view key_name = strip_ascii(key);
    const std::string target_section = upper_ascii(section_name);
    const std::string target_key = upper_ascii(key_name);
    const std::string key_line = std::string(key_name) + "=" + std::string(value);

    std::vector<Line> lines = split_lines(bytes);
    std::vector<Line> out;
    // Room for the most that can be added, a header and a key line.
    out.reserve(lines.size() + 2);
    // Lines before the first header are the section with the empty name, as the reader sees them.
    bool in_target = target_section.empty();
    bool found_section = in_target;
    bool handled = false;
    // A key line is never the first line of its section, so only a header can follow the mark.
    std::string_view mark = leading_mark(lines);
    for (Line& line : lines) {
        const std::string_view stripped = strip_ascii(std::string_view(line.text).substr(mark.size()));
        mark = {};
        if (auto name = line_section_name(stripped)) {
            // The key missing from the section that ends here goes in as its last line.
            if (in_target && !remove && !handled) {
                // A header follows, so the line before it already has an ending and the new line
                // cannot run into it.
                out.push_back({key_line, "\n"});
                handled = true;
            }
            in_target = *name == target_section;
            found_section = found_section || in_target;
            out.push_back(std::move(line));
            continue;
        }
        if (in_target && line_key(stripped) == target_key) {
            // CRLF is kept; a lone CR or a missing ending becomes LF.
            if (!remove) out.push_back({key_line, line.ending == "\r\n" ? "\r\n" : "\n"});
            handled = true;
            continue;
        }
        out.push_back(std::move(line));
    }

    // Taken before anything is added: without an ending, "a=1" followed by a new "b=2" would read
    // as "a=1b=2".
    const bool last_line_open = !out.empty() && out.back().ending.empty();
    if (found_section) {
        // Still open here means that the wanted section is the last one, with no header after it
        // to trigger the insertion in the loop.
        if (in_target && !remove && !handled) {
            if (last_line_open) out.back().ending = "\n";
            out.push_back({key_line, "\n"});
        }
    } else {
        if (last_line_open) out.back().ending = "\n";
        // Removing a key from a section that does not exist must not create the section.
        if (!remove) {
            out.push_back({"[" + std::string(section_name) + "]", "\n"});
            out.push_back({key_line, "\n"});
        }
    }

    std::string result;
    result.reserve(bytes.size() + key_line.size() + section_name.size() + 8);
    for (const Line& line : out) {
        result += line.text;
        result += line.ending;
    }
    return result;
}

}  // namespace quelvar::ini
