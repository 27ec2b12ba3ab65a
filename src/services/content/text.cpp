#include "services/content/text.h"

#include "core/atomic_file.h"

namespace quelvar::content {

std::string drop_invalid_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        const auto fault = values::find_utf8_fault(bytes);
        if (!fault) {
            out.append(bytes);
            break;
        }
        out.append(bytes.substr(0, fault->position));
        // The bytes of the broken sequence that were accepted as continuations are part of
        // it; the byte that broke it may start the next character.
        bytes.remove_prefix(fault->position + fault->length);
    }
    return out;
}

std::string normalize_line_ends(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out.push_back('\n');
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

std::optional<std::string> read_file_bytes(const std::filesystem::path& path) { return files::read_file(path).bytes; }

std::string decode_lenient_text(std::string_view bytes) {
    const std::string_view text = strip_utf8_bom(bytes);
    // Nearly every file is clean UTF-8 with LF line ends: copy it once.
    if (text.find('\r') == std::string_view::npos) {
        return is_valid_utf8(text) ? std::string(text) : drop_invalid_utf8(text);
    }
    return normalize_line_ends(drop_invalid_utf8(text));
}

std::string decode_lenient_text(std::string&& bytes) {
    if (!std::string_view(bytes).starts_with(UTF8_BOM) && bytes.find('\r') == std::string::npos &&
        is_valid_utf8(bytes))
        return std::move(bytes);
    return decode_lenient_text(std::string_view(bytes));
}

}  // namespace quelvar::content
