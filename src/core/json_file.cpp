/*
 * Settles a JSON value's text and size in memory first, then hands it with its trailer to one of
 * two atomic writers, so a record too large comes back as a failed outcome before either writer is
 * called.
 */
#include "core/json_file.h"

#include "core/values.h"

namespace quelvar::files {

namespace {

bool fits(const std::string& text, std::string_view trailer, std::uintmax_t limit) {
    // The text is tested first so that the unsigned subtraction cannot wrap: with a limit of 10, a
    // text of 8 leaves 2, too little for a trailer of 3, and a text of 12 stops at the first test.
    return text.size() <= limit && trailer.size() <= limit - text.size();
}

}  // namespace

JsonFileText json_file_text(const nlohmann::ordered_json& value, int indent, std::uintmax_t reader_limit,
                            std::string_view trailer) {
    std::string text = values::dump_json(value, indent);
    // A negative indent has already given the compact text, so dumping again could not shorten it.
    if (indent >= 0 && !fits(text, trailer, reader_limit)) text = values::dump_json(value, -1);
    if (!fits(text, trailer, reader_limit)) {
        return {std::nullopt, "the record would take " + std::to_string(text.size() + trailer.size()) +
                                  " bytes, more than the " + std::to_string(reader_limit) +
                                  " its reader takes; the file is kept as it is"};
    }
    text += trailer;
    return {std::move(text), {}};
}

WriteOutcome write_json_atomic(const std::filesystem::path& path, const nlohmann::ordered_json& value, int indent,
                               std::uintmax_t reader_limit, SameBytes same, std::string_view trailer) {
    const JsonFileText made = json_file_text(value, indent, reader_limit, trailer);
    if (!made.text) return {false, "cannot write " + path.string() + ": " + made.error};
    return same == SameBytes::keep ? write_file_atomic_if_changed(path, *made.text)
                                   : write_file_atomic(path, *made.text);
}

}  // namespace quelvar::files
