#include "services/progress/coop_codes.h"

#include "core/values.h"
#include "services/progress/crypto.h"

#include <QString>

#include <cstdint>
#include <limits>
#include <stdexcept>

namespace quelvar::progress {
namespace {

constexpr std::size_t kTagLength = 8;
// Far beyond any real code, small enough that a paste of any size costs one short decode.
constexpr std::size_t kMaxBody = 16384;
constexpr std::size_t kMaxInflate = 262144;

constexpr std::string_view kVersionFamily = "QVC";

bool is_ascii_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Chat programs wrap long lines and some insert no-break spaces, so white space of any script
// is dropped wherever it sits. Pure ASCII, the usual paste, skips the round trip through QString.
std::string without_white_space(std::string_view text) {
    bool ascii = true;
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        std::string out;
        out.reserve(text.size());
        for (const char c : text) {
            if (!is_ascii_space(c)) {
                out.push_back(c);
            }
        }
        return out;
    }
    const QString wide = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    QString kept;
    kept.reserve(wide.size());
    for (const QChar c : wide) {
        if (!c.isSpace()) {
            kept.append(c);
        }
    }
    const QByteArray bytes = kept.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::string tag_of(const SecretKey& key, std::string_view compressed) {
    std::string message(COOP_MAGIC);
    message.append(compressed);
    const Digest digest = hmac_sha256(key.view(), message);
    return std::string(reinterpret_cast<const char*>(digest.data()), kTagLength);
}

CoopDecode refused(CoopCodeStatus status = CoopCodeStatus::invalid) { return CoopDecode{std::nullopt, status}; }

CoopDecode decode_unguarded(std::string_view text) {
    const std::string compact = without_white_space(text);
    if (!compact.starts_with(COOP_MAGIC)) {
        // An older or newer program's code deserves "update the program", not "broken code".
        return refused(compact.starts_with(kVersionFamily) ? CoopCodeStatus::version_mismatch
                                                           : CoopCodeStatus::invalid);
    }
    std::string body = compact.substr(COOP_MAGIC.size());
    if (body.size() > kMaxBody) {
        return refused();
    }
    // Codes travel without padding; one that kept it (or got part of it back) reads the same.
    while (body.size() % 4 != 0) {
        body.push_back('=');
    }
    const std::optional<std::string> blob = base64url_decode(body);
    if (!blob || blob->size() < kTagLength) {
        return refused();
    }
    const std::string_view blob_view = *blob;
    const std::string_view tag = blob_view.substr(0, kTagLength);
    const std::string_view compressed = blob_view.substr(kTagLength);
    {
        const SecretKey key = derive_sub_key(COOP_DOMAIN_LABEL);
        if (!constant_time_equal(tag, tag_of(key, compressed))) {
            return refused();
        }
    }
    const std::optional<std::string> json = zlib_decompress(compressed, kMaxInflate);
    if (!json) {
        return refused();
    }
    // A byte-order mark is not part of any code we write; the parser would skip it silently.
    // Records are three levels deep at most, so the shared nesting limit never refuses a real one.
    std::optional<ordered_json> record = values::parse_json_text(*json, values::Bom::Reject);
    if (!record || !record->is_object()) {
        return refused();
    }
    return CoopDecode{std::move(record), CoopCodeStatus::ok};
}

// --- payload checks -------------------------------------------------------------------------

const ordered_json* field_of(const ordered_json& record, const char* name) {
    const auto it = record.find(name);
    return it == record.end() ? nullptr : &*it;
}

// The text form of a value that is not empty is never blank unless it is text of white space
// alone, so non-text values are judged without printing them (a hostile record may be deep).
bool is_not_blank(const ordered_json* value) {
    if (value == nullptr || !values::is_truthy(*value)) {
        return false;
    }
    if (value->is_string()) {
        return !values::trim(value->get_ref<const std::string&>()).empty();
    }
    return true;
}

// Digit texts too long for 64 bits still name a whole number; like the reals, they clamp.
std::optional<std::int64_t> clamped_digit_text(std::string_view text) {
    const std::string trimmed = values::trim(text);
    std::string_view rest = trimmed;
    bool negative = false;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    if (rest.empty()) {
        return std::nullopt;
    }
    for (const char c : rest) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
    }
    return negative ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
}

// Integers as they are, true 1, false 0, reals truncated, digit texts parsed; nothing else.
std::optional<std::int64_t> whole_number(const ordered_json& value) {
    if (const auto converted = values::to_int(value)) {
        return converted;
    }
    if (value.is_string()) {
        return clamped_digit_text(value.get_ref<const std::string&>());
    }
    return std::nullopt;
}

// Counts and numbers: a missing or empty value reads as 0, anything else must convert.
std::optional<std::int64_t> count_field(const ordered_json& record, const char* name) {
    const ordered_json* value = field_of(record, name);
    if (value == nullptr || !values::is_truthy(*value)) {
        return 0;
    }
    return whole_number(*value);
}

// A result that does not say its time or restarts is refused: absent reads as -1, but an empty
// text or list is a broken value rather than zero.
std::optional<double> time_field(const ordered_json& record) {
    const ordered_json* value = field_of(record, "time");
    if (value == nullptr || value->is_null()) {
        return -1.0;
    }
    return values::to_real(*value);
}

std::optional<std::int64_t> restarts_field(const ordered_json& record) {
    const ordered_json* value = field_of(record, "restarts");
    if (value == nullptr || value->is_null()) {
        return -1;
    }
    return whole_number(*value);
}

bool at_least(const std::optional<std::int64_t>& number, std::int64_t minimum) { return number && *number >= minimum; }

bool has_common_fields(const ordered_json& record, std::string_view kind) {
    if (!record.is_object()) {
        return false;
    }
    const ordered_json* type = field_of(record, "bundle_type");
    if (type == nullptr || !type->is_string() || values::trim(type->get_ref<const std::string&>()) != kind) {
        return false;
    }
    return is_not_blank(field_of(record, "session_id")) && is_not_blank(field_of(record, "preset_id"));
}

}  // namespace

std::string_view to_word(CoopCodeStatus status) {
    switch (status) {
        case CoopCodeStatus::ok: return "ok";
        case CoopCodeStatus::version_mismatch: return "version_mismatch";
        case CoopCodeStatus::invalid: return "invalid";
    }
    return "invalid";
}

std::string encode_coop_bundle(const ordered_json& data) {
    const std::string json = values::dump_json(data, -1);
    const std::string compressed = zlib_compress(json);
    if (compressed.empty()) {
        // Even empty input compresses to a header and a checksum; nothing back means no memory.
        throw std::runtime_error("could not compress the co-op code");
    }
    const SecretKey key = derive_sub_key(COOP_DOMAIN_LABEL);
    std::string blob = tag_of(key, compressed);
    blob.append(compressed);
    return std::string(COOP_MAGIC) + base64url_encode_unpadded(blob);
}

CoopDecode decode_coop_bundle(std::string_view text) {
    // A paste comes from another person's machine or a chat: nothing in it may escape as an
    // exception into a running session.
    try {
        return decode_unguarded(text);
    } catch (...) {
        return refused();
    }
}

bool is_valid_coop_invite(const ordered_json& record) {
    if (!has_common_fields(record, "quelvar_coop_invite")) {
        return false;
    }
    const std::optional<std::int64_t> players = count_field(record, "player_count");
    if (!players || *players < 2 || *players > 4) {
        return false;
    }
    if (!is_not_blank(field_of(record, "organizer"))) {
        return false;
    }
    const ordered_json* whitelist = field_of(record, "whitelist_hash");
    return whitelist != nullptr && whitelist->is_string();
}

bool is_valid_coop_confirm(const ordered_json& record) {
    return has_common_fields(record, "quelvar_coop_confirm") && is_not_blank(field_of(record, "participant"));
}

bool is_valid_coop_stage_code(const ordered_json& record) {
    if (!has_common_fields(record, "quelvar_coop_stage")) {
        return false;
    }
    // The stage is not held against the total: which stages it expects is the tournament's call.
    if (!at_least(count_field(record, "stage"), 1) || !at_least(count_field(record, "stage_total"), 1)) {
        return false;
    }
    for (const char* name : {"car", "track", "weather", "sun"}) {
        if (!is_not_blank(field_of(record, name))) {
            return false;
        }
    }
    return true;
}

bool is_valid_coop_result_code(const ordered_json& record) {
    if (!has_common_fields(record, "quelvar_coop_result")) {
        return false;
    }
    if (!at_least(count_field(record, "stage"), 1) || !at_least(count_field(record, "position"), 1)) {
        return false;
    }
    const std::optional<double> time = time_field(record);
    if (!time || !(*time >= 0.0)) {
        return false;
    }
    return at_least(restarts_field(record), 0) && is_not_blank(field_of(record, "participant"));
}

bool is_valid_coop_final(const ordered_json& record) {
    if (!has_common_fields(record, "quelvar_coop_final")) {
        return false;
    }
    const ordered_json* standings = field_of(record, "standings");
    if (standings == nullptr || !standings->is_array() || standings->empty()) {
        return false;
    }
    for (const ordered_json& row : *standings) {
        if (!row.is_object() || !is_not_blank(field_of(row, "p"))) {
            return false;
        }
    }
    return true;
}

}  // namespace quelvar::progress
