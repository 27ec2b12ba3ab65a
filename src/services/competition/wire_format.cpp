/*
 * Writes JSON bodies and query strings piece by piece so that their byte form is fixed. JSON
 * writing recurses through objects and arrays; each key and string is decoded one code point at a
 * time and written back as ASCII, with escapes for the rest. Query encoding works on single bytes
 * without decoding, so it passes on bad UTF-8 as percent codes instead of replacing it.
 */
#include "services/competition/wire_format.h"

#include <cstdint>

#include "core/values.h"

namespace quelvar::competition {
namespace wire_format {

constexpr char kHexLower[] = "0123456789abcdef";
constexpr char kHexUpper[] = "0123456789ABCDEF";

void append_unit(std::string& out, std::uint32_t unit) {
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += kHexLower[(unit >> shift) & 0xF];
}

// The next code point of `text` from `i`, moving `i` past it; U+FFFD for a byte that starts
// no valid sequence (one byte is consumed then).
std::uint32_t next_code_point(std::string_view text, std::size_t& i) {
    // The caller must keep i inside the text: the first byte is read without a test.
    const auto byte = static_cast<unsigned char>(text[i]);
    int length = 0;
    std::uint32_t point = 0;
    std::uint32_t least = 0;
    if (byte < 0x80) {
        ++i;
        return byte;
    } else if ((byte & 0xE0) == 0xC0) {
        // least is the smallest code point this length may carry. It rejects overlong forms: C0 AF
        // decodes to 0x2F, below 0x80, so it is not taken as a slash.
        length = 2, point = byte & 0x1F, least = 0x80;
    } else if ((byte & 0xF0) == 0xE0) {
        length = 3, point = byte & 0x0F, least = 0x800;
    } else if ((byte & 0xF8) == 0xF0) {
        length = 4, point = byte & 0x07, least = 0x10000;
    } else {
        ++i;
        return 0xFFFD;
    }
    if (i + static_cast<std::size_t>(length) > text.size()) {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
        if ((next & 0xC0) != 0x80) {
            // Only the lead byte is given up, so the byte that broke the sequence is read afresh:
            // C3 41 gives U+FFFD and then A.
            ++i;
            return 0xFFFD;
        }
        point = (point << 6) | (next & 0x3F);
    }
    // UTF-8 may not carry surrogates, and no code point lies past 0x10FFFF: F4 90 80 80 would give
    // 0x110000.
    if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += static_cast<std::size_t>(length);
    return point;
}

void append_string(std::string& out, std::string_view text) {
    out += '"';
    // No increment here: next_code_point moves i by at least one byte, which is what ends the
    // loop.
    for (std::size_t i = 0; i < text.size();) {
        const std::uint32_t point = next_code_point(text, i);
        switch (point) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                if (point < 0x20) {
                    append_unit(out, point);
                } else if (point < 0x80) {
                    out += static_cast<char>(point);
                } else if (point < 0x10000) {
                    append_unit(out, point);
                } else {
                    const std::uint32_t v = point - 0x10000;
                    append_unit(out, 0xD800 + (v >> 10));
                    append_unit(out, 0xDC00 + (v & 0x3FF));
                }
        }
    }
    out += '"';
}

void append_value(std::string& out, const ordered_json& value) {
    switch (value.type()) {
        case ordered_json::value_t::object: {
            out += '{';
            bool first = true;
            for (const auto& [key, member] : value.items()) {
                if (!first) out += ", ";
                first = false;
                append_string(out, key);
                out += ": ";
                append_value(out, member);
            }
            out += '}';
            break;
        }
        case ordered_json::value_t::array: {
            out += '[';
            bool first = true;
            for (const auto& element : value) {
                if (!first) out += ", ";
                first = false;
                append_value(out, element);
            }
            out += ']';
            break;
        }
        case ordered_json::value_t::string: append_string(out, value.get_ref<const std::string&>()); break;
        case ordered_json::value_t::boolean: out += value.get<bool>() ? "true" : "false"; break;
        case ordered_json::value_t::number_float: out += values::real_to_text(value.get<double>()); break;
        case ordered_json::value_t::number_integer:
        case ordered_json::value_t::number_unsigned: out += value.dump(); break;
        // Null lands here, as do the binary and discarded kinds, which JSON text cannot express.
        default: out += "null"; break;
    }
}

}  // namespace wire_format

std::string write_backend_json(const ordered_json& value) {
    std::string out;
    wire_format::append_value(out, value);
    return out;
}

std::string form_encode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Unsigned because char may be signed, and a negative value would index outside kHexUpper
        // below. The two bytes C3 A9 come out as %C3%A9.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
            byte == '_' || byte == '.' || byte == '-' || byte == '~' || byte == ',' || byte == '(' || byte == ')') {
            out += c;
        } else if (byte == ' ') {
            out += '+';
        } else {
            out += '%';
            out += wire_format::kHexUpper[byte >> 4];
            out += wire_format::kHexUpper[byte & 0x0F];
        }
    }
    return out;
}

std::string form_encode_query(const std::vector<std::pair<std::string, std::string>>& parameters) {
    std::string out;
    for (const auto& [name, value] : parameters) {
        // out is empty only before the first pair, since each pair adds at least its "=".
        if (!out.empty()) out += '&';
        out += form_encode(name) + "=" + form_encode(value);
    }
    return out;
}

}  // namespace quelvar::competition
