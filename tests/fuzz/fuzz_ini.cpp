// Any bytes as an INI file: the document parser under each dialect (UTF-8 texts), and the line
// editor, which must take any bytes and change only the key it is asked to.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

#include "core/ini.h"
#include "core/values.h"

namespace {

namespace ini = quelvar::ini;

// Sections are compared by position, so the same sections in another order count as different. The
// size check comes first because the loop indexes `b` by the positions of `a`.
bool same(const ini::Document& a, const ini::Document& b) {
    if (a.sections.size() != b.sections.size()) return false;
    for (std::size_t k = 0; k < a.sections.size(); ++k)
        if (a.sections[k].name != b.sections[k].name || a.sections[k].entries != b.sections[k].entries) return false;
    return true;
}

void check_line_editor(std::string_view bytes) {
    std::string joined;
    // Text and line end are held apart, so "a\r\nb" must join back to the same four bytes, mixed
    // or missing line ends included.
    for (const auto& line : ini::split_lines(bytes)) joined += line.text + line.ending;
    if (joined != bytes) __builtin_trap();

    const std::string set = ini::edit_key_line(bytes, "BASIC", "IMPLEMENTATION", "pure", false);
    // The odd case and the stray blanks are deliberate: the lookup has to match section and key
    // names whatever their case and outer spaces.
    if (ini::find_key_value(set, " basic", "implementation ") != "pure") __builtin_trap();
    if (ini::edit_key_line(set, "BASIC", "IMPLEMENTATION", "pure", false) != set) __builtin_trap();
    const std::string removed = ini::edit_key_line(bytes, "BASIC", "IMPLEMENTATION", "", true);
    // With the key present twice, taking out one line would leave the other to be found here.
    if (ini::find_key_value(removed, "BASIC", "IMPLEMENTATION")) __builtin_trap();
    // Removing never adds more than the line end a last line may lack.
    if (removed.size() > bytes.size() + 1) __builtin_trap();
}

void check_parser(std::string_view text) {
    ini::Dialect folded;
    folded.lower_case_keys = true;
    folded.hash_inline_comments = true;
    ini::Dialect lenient;
    lenient.strict = false;
    lenient.inline_comments = false;
    for (const ini::Dialect& dialect : {ini::Dialect{}, folded, lenient}) {
        const auto parsed = ini::parse_document(text, dialect);
        // Exactly one of the two must be there: a document with an empty error, or no document and
        // an error text.
        if (parsed.document.has_value() == !parsed.error.empty()) __builtin_trap();
        if (!parsed.document) continue;
        // The interpolated values are dropped; this loop is there to catch a crash or a sanitizer
        // report.
        for (const auto& section : parsed.document->sections)
            for (const auto& [key, value] : section.entries) std::ignore = ini::interpolate(section, value, dialect);
    }
    const auto parsed = ini::parse_document(text);
    if (!parsed.document) return;
    // Formatting may change the bytes, so the round trip compares parsed documents, not texts, and
    // under the default dialect.
    const auto again = ini::parse_document(ini::format_document(*parsed.document));
    if (!again.document || !same(*again.document, *parsed.document)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    check_line_editor(bytes);
    // The line editor has already run on the raw bytes; invalid UTF-8 stops short of the parser.
    if (quelvar::values::is_valid_utf8(bytes)) check_parser(bytes);
    return 0;
}
