#include "services/progress/result_signature.h"

#include "core/values.h"

#include <cstdint>

namespace quelvar::progress {

namespace {

// The white space a tag may carry around it: ASCII white space as the overlay script's own
// trimming knows it, which counts the separators 0x1C-0x1F as blanks too.
bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r') || (c >= '\x1c' && c <= '\x1f'); }

std::string_view trim_blanks(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

SecretKey result_key() { return derive_sub_key(RESULT_DOMAIN_LABEL); }

std::string compute_result_digest_hex(std::string_view message) {
    const SecretKey key = result_key();
    const Digest digest = hmac_sha256(key.view(), message);
    return to_hex(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
}

std::string compute_result_signature(std::string_view message) {
    return compute_result_digest_hex(message).substr(0, RESULT_TAG_HEX_LEN);
}

std::optional<SignedLine> split_signed_result_line(std::string_view raw_line) {
    while (!raw_line.empty() && (raw_line.back() == '\n' || raw_line.back() == '\r')) raw_line.remove_suffix(1);
    // The last separator, so that one typed into an earlier field cannot move the split.
    const std::size_t at = raw_line.rfind(RESULT_SIG_SEP);
    if (at == std::string_view::npos) return std::nullopt;
    const std::string_view tag = raw_line.substr(at + RESULT_SIG_SEP.size());
    for (const char c : tag) {
        if (static_cast<std::uint8_t>(c) >= 0x80) return std::nullopt;
    }
    return SignedLine{std::string(raw_line.substr(0, at)), std::string(tag)};
}

bool verify_result_line(std::string_view raw_line) {
    const auto line = split_signed_result_line(raw_line);
    if (!line || line->tag.empty()) return false;
    std::string found(trim_blanks(line->tag));
    for (char& c : found) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return constant_time_equal(found, compute_result_signature(line->message));
}

std::optional<std::string> strip_result_signature(std::string_view raw_line) {
    auto line = split_signed_result_line(raw_line);
    if (!line || !values::is_valid_utf8(line->message)) return std::nullopt;
    return std::move(line->message);
}

}  // namespace quelvar::progress
