#include "core/values.h"
#include "core/json_ordered.h"
#include "core/json_parse.h"

#include "core/atomic_file.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <ctime>
#include <fstream>
#include <limits>
#include <random>
#include <system_error>

namespace quelvar::values {

namespace {

// A mark at the start is text like any other here: QString::fromUtf8 would drop it, and a trim
// or a lower-casing must never take away what is not white space.
QString to_qstring(std::string_view text) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
}

std::string to_std_string(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Splits off a leading '+' or '-' because std::from_chars takes neither for unsigned
// numbers nor '+' for any; returns whether the text was negative.
bool take_sign(std::string_view& text) {
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        const bool negative = text.front() == '-';
        text.remove_prefix(1);
        return negative;
    }
    return false;
}

// Python's round(x, n) works on the exact binary value, so 0.0025 (stored a hair above the
// tie) goes up while scaling by 1000 would land on 2.5 and go down. Fixed-precision
// to_chars rounds the exact value half to even, and reading the digits back gives the
// nearest double, which is what round(x, n) returns.
double round_exact_to_decimals(double value, int digits) {
    // Enough for the largest double's 309 integer digits plus every fraction digit we ask for.
    std::array<char, 700> buffer{};
    const auto written =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, digits);
    if (written.ec != std::errc{}) {
        return value;
    }
    double rounded = value;
    const auto read = std::from_chars(buffer.data(), written.ptr, rounded);
    return read.ec == std::errc{} ? rounded : value;
}

// Counting brackets outside strings gives the exact nesting of any text the parser accepts.
// Text it refuses may be misjudged, which is harmless: the parser stops at the first fault, and
// everything before a closing bracket without its opener has been counted correctly, so the
// value it would build never nests deeper than what was counted.
bool nesting_within(std::string_view text, int limit) {
    int depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (const char c : text) {
        if (in_string) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                in_string = false;
            }
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return false;
        } else if (c == ']' || c == '}') {
            if (--depth < 0) return true;
        }
    }
    return true;
}

// What every JSON reader of outside text refuses before parsing: a byte-order mark where none
// is allowed, and nesting past MAX_JSON_NESTING. The text without its mark, or the words of
// the refusal.
struct Admitted {
    std::string_view text;
    std::optional<std::string> refusal;
};

Admitted admit_marked_text(std::string_view text, Bom bom) {
    if (text.starts_with(UTF8_BOM)) {
        if (bom == Bom::Reject) return {text, "parse error: the text starts with a byte-order mark"};
        text.remove_prefix(UTF8_BOM.size());
        // The parser would quietly skip a second mark too; a file with two was not written by
        // anything we accept data from.
        if (text.starts_with(UTF8_BOM)) return {text, "parse error: the text starts with two byte-order marks"};
    }
    return {text, std::nullopt};
}

Admitted admit_json_text(std::string_view text, Bom bom) {
    const Admitted marked = admit_marked_text(text, bom);
    if (marked.refusal) return marked;
    text = marked.text;
    if (!nesting_within(text, MAX_JSON_NESTING)) {
        return {text,
                "parse error: arrays and objects nested deeper than " + std::to_string(MAX_JSON_NESTING) + " levels"};
    }
    return {text, std::nullopt};
}

}  // namespace

bool is_truthy(const ordered_json& value) {
    switch (value.type()) {
        case ordered_json::value_t::null: return false;
        case ordered_json::value_t::boolean: return value.get<bool>();
        case ordered_json::value_t::number_integer: return value.get<std::int64_t>() != 0;
        case ordered_json::value_t::number_unsigned: return value.get<std::uint64_t>() != 0;
        case ordered_json::value_t::number_float:
            // NaN compares unequal to zero and so counts as true, as it does in stored scripts.
            return value.get<double>() != 0.0;
        case ordered_json::value_t::string: return !value.get_ref<const std::string&>().empty();
        case ordered_json::value_t::array:
        case ordered_json::value_t::object: return !value.empty();
        case ordered_json::value_t::binary:
        case ordered_json::value_t::discarded: return false;
    }
    return false;
}

std::optional<std::int64_t> to_int(const ordered_json& value) {
    switch (value.type()) {
        case ordered_json::value_t::number_integer: return value.get<std::int64_t>();
        case ordered_json::value_t::number_unsigned: {
            const auto unsigned_value = value.get<std::uint64_t>();
            constexpr auto max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
            return static_cast<std::int64_t>(unsigned_value > max ? max : unsigned_value);
        }
        case ordered_json::value_t::number_float: {
            const double real = value.get<double>();
            if (!std::isfinite(real)) {
                return std::nullopt;
            }
            // 2^63 is exact as a double; INT64_MAX itself is not, so compare against 2^63.
            constexpr double two_to_63 = 9223372036854775808.0;
            if (real >= two_to_63) {
                return std::numeric_limits<std::int64_t>::max();
            }
            if (real < -two_to_63) {
                return std::numeric_limits<std::int64_t>::min();
            }
            return static_cast<std::int64_t>(real);
        }
        case ordered_json::value_t::boolean: return value.get<bool>() ? 1 : 0;
        case ordered_json::value_t::string: return parse_int(value.get_ref<const std::string&>());
        default: return std::nullopt;
    }
}

std::optional<std::int64_t> parse_int(std::string_view text) {
    const std::string trimmed = trim(text);
    std::string_view rest = trimmed;
    const bool negative = take_sign(rest);
    if (rest.empty()) {
        return std::nullopt;
    }
    for (const char c : rest) {
        if (!is_ascii_digit(c)) {
            return std::nullopt;
        }
    }
    std::uint64_t magnitude = 0;
    const auto result = std::from_chars(rest.data(), rest.data() + rest.size(), magnitude);
    if (result.ec != std::errc{}) {
        return std::nullopt;
    }
    constexpr auto max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (negative) {
        if (magnitude > max + 1) {
            return std::nullopt;
        }
        // Negate in unsigned arithmetic so that INT64_MIN does not overflow on the way.
        return static_cast<std::int64_t>(0 - magnitude);
    }
    if (magnitude > max) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(magnitude);
}

std::optional<double> to_real(const ordered_json& value) {
    switch (value.type()) {
        case ordered_json::value_t::number_integer: return static_cast<double>(value.get<std::int64_t>());
        case ordered_json::value_t::number_unsigned: return static_cast<double>(value.get<std::uint64_t>());
        case ordered_json::value_t::number_float: return value.get<double>();
        case ordered_json::value_t::boolean: return value.get<bool>() ? 1.0 : 0.0;
        case ordered_json::value_t::string: return parse_real(value.get_ref<const std::string&>());
        default: return std::nullopt;
    }
}

std::optional<double> parse_real(std::string_view text) {
    const std::string trimmed = trim(text);
    std::string_view rest = trimmed;
    const bool negative = take_sign(rest);
    // from_chars on its own would take "inf", "infinity", "nan" and a second '-'; insisting on
    // a digit or a point first refuses all of them.
    if (rest.empty() || !(is_ascii_digit(rest.front()) || rest.front() == '.')) {
        return std::nullopt;
    }
    double magnitude = 0.0;
    const auto result = std::from_chars(rest.data(), rest.data() + rest.size(), magnitude, std::chars_format::general);
    if (result.ec != std::errc{} || result.ptr != rest.data() + rest.size() || !std::isfinite(magnitude)) {
        return std::nullopt;
    }
    return negative ? -magnitude : magnitude;
}

std::string to_text(const ordered_json& value) {
    switch (value.type()) {
        case ordered_json::value_t::string: return value.get<std::string>();
        case ordered_json::value_t::number_integer: return std::to_string(value.get<std::int64_t>());
        case ordered_json::value_t::number_unsigned: return std::to_string(value.get<std::uint64_t>());
        case ordered_json::value_t::number_float: return real_to_text(value.get<double>());
        case ordered_json::value_t::boolean: return value.get<bool>() ? "True" : "False";
        case ordered_json::value_t::null: return "None";
        default: return value.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
    }
}

std::string replace_invalid_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    while (const auto fault = find_utf8_fault(bytes)) {
        out.append(bytes.substr(0, fault->position));
        out.append("\xEF\xBF\xBD");
        bytes.remove_prefix(fault->position + std::max<std::size_t>(fault->length, 1));
    }
    out.append(bytes);
    return out;
}

std::string local_date_today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[16] = {};
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d", &local);
    return buffer;
}

std::string fixed_decimals(double value, int decimals) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    // Room for the largest double's 309 integer digits and the fraction asked for.
    std::array<char, 400> buffer{};
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed,
                                       std::clamp(decimals, 0, 60));
    return std::string(buffer.data(), written.ptr);
}

std::string real_to_text(double value) {
    if (std::isnan(value)) {
        return "nan";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-inf" : "inf";
    }

    // Scientific form without a precision gives the shortest digits that read back exactly;
    // we only re-lay them out, never re-round them.
    std::array<char, 64> buffer{};
    const auto written =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific);
    std::string_view scientific(buffer.data(), static_cast<std::size_t>(written.ptr - buffer.data()));

    std::string result;
    if (!scientific.empty() && scientific.front() == '-') {
        result.push_back('-');
        scientific.remove_prefix(1);
    }
    const std::size_t e_at = scientific.find('e');
    const std::string_view mantissa = scientific.substr(0, e_at);
    const std::string_view exponent_text = scientific.substr(e_at + 1);

    std::string digits;
    for (const char c : mantissa) {
        if (c != '.') {
            digits.push_back(c);
        }
    }
    int exponent = 0;
    std::string_view exponent_digits = exponent_text;
    const bool exponent_negative = take_sign(exponent_digits);
    std::from_chars(exponent_digits.data(), exponent_digits.data() + exponent_digits.size(), exponent);
    if (exponent_negative) {
        exponent = -exponent;
    }

    if (exponent < -4 || exponent >= 16) {
        result.push_back(digits.front());
        if (digits.size() > 1) {
            result.push_back('.');
            result.append(digits, 1);
        }
        result.push_back('e');
        result.push_back(exponent < 0 ? '-' : '+');
        const int magnitude = exponent < 0 ? -exponent : exponent;
        if (magnitude < 10) {
            result.push_back('0');
        }
        result.append(std::to_string(magnitude));
        return result;
    }

    if (exponent < 0) {
        result.append("0.");
        result.append(static_cast<std::size_t>(-exponent - 1), '0');
        result.append(digits);
        return result;
    }
    const auto whole_length = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= whole_length) {
        result.append(digits);
        result.append(whole_length - digits.size(), '0');
        result.append(".0");
    } else {
        result.append(digits, 0, whole_length);
        result.push_back('.');
        result.append(digits, whole_length);
    }
    return result;
}

double round_half_even(double value) {
    // nearbyint follows the current rounding mode, which the program never changes from
    // round-to-nearest-even.
    return std::nearbyint(value);
}

double round_half_even(double value, int digits) {
    if (!std::isfinite(value)) {
        return value;
    }
    // Past this many decimals every double is already exact; Python's round stops here too.
    constexpr int kMaxDigits = 323;
    if (digits > kMaxDigits) {
        return value;
    }
    if (digits >= 0) {
        return round_exact_to_decimals(value, digits);
    }
    // Rounding to tens, hundreds, ...: powers of ten up to 1e22 are exact doubles, so scaled
    // rounding is good enough there; beyond that every finite double would round to zero
    // long before a caller would care.
    if (digits < -22) {
        return std::copysign(0.0, value);
    }
    const double scale = std::pow(10.0, -digits);
    const double rounded = std::nearbyint(value / scale) * scale;
    return std::isfinite(rounded) ? rounded : value;
}

namespace {

// Plain ASCII text needs no trip through UTF-16: the white space Qt trims in it is the space
// and \t..\r, and its case mapping is the ASCII one. Rows of content lists are nearly all
// ASCII, and a list build trims and lowers every field of thousands of them.
bool is_ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}
bool is_ascii_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
std::string_view trim_ascii(std::string_view text) {
    while (!text.empty() && is_ascii_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_ascii_space(text.back())) text.remove_suffix(1);
    return text;
}
std::string lower_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}
std::string upper_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

}  // namespace

std::string trim(std::string_view text) {
    if (is_ascii(text)) return std::string(trim_ascii(text));
    return to_std_string(to_qstring(text).trimmed());
}

std::string to_lower(std::string_view text) {
    if (is_ascii(text)) return lower_ascii(text);
    return to_std_string(to_qstring(text).toLower());
}

std::string quote_text(std::string_view text, char quote, bool c1_controls) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out(1, quote);
    for (std::size_t k = 0; k < text.size(); ++k) {
        const char c = text[k];
        auto byte = static_cast<unsigned char>(c);
        // The C1 controls U+0080..U+009F, two bytes in UTF-8, are shown by their code.
        const bool c1_control = c1_controls && byte == 0xC2 && k + 1 < text.size() &&
                                static_cast<unsigned char>(text[k + 1]) >= 0x80 &&
                                static_cast<unsigned char>(text[k + 1]) <= 0x9F;
        if (c1_control) byte = static_cast<unsigned char>(text[++k]);
        if (c == quote || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7F || c1_control) {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else {
            out += c;
        }
    }
    out += quote;
    return out;
}

std::string quoted_list(const std::vector<std::string>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += ", ";
        out += quote_text(items[i], '\'', true);
    }
    return out + "]";
}

std::string trim_lower(std::string_view text) {
    if (is_ascii(text)) return lower_ascii(trim_ascii(text));
    return to_std_string(to_qstring(text).trimmed().toLower());
}

std::string to_upper(std::string_view text) {
    if (is_ascii(text)) return upper_ascii(text);
    return to_std_string(to_qstring(text).toUpper());
}

std::string truncate_code_points(std::string_view text, std::size_t max_code_points) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (is_continuation_byte(text[i])) {
            continue;
        }
        if (seen == max_code_points) {
            return std::string(text.substr(0, i));
        }
        ++seen;
    }
    return std::string(text);
}

std::size_t code_point_length(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) {
        if (!is_continuation_byte(c)) {
            ++count;
        }
    }
    return count;
}

std::optional<ordered_json> read_json_file(const std::filesystem::path& path, Bom bom) {
    const auto read = files::read_regular_file(path, MAX_JSON_FILE_BYTES);
    if (!read.bytes) return std::nullopt;
    return parse_json_text(*read.bytes, bom);
}

std::optional<std::string> read_sound_json_text(const std::filesystem::path& path, Bom bom,
                                                std::optional<std::vector<json_detail::TopMember>>* top_members) {
    auto read = files::read_regular_file(path, MAX_JSON_FILE_BYTES);
    if (!read.bytes) return std::nullopt;
    // The check holds the text to the nesting limit as it goes: no count of its brackets first.
    const Admitted admitted = admit_marked_text(*read.bytes, bom);
    if (admitted.refusal || !json_detail::parses(admitted.text, top_members, MAX_JSON_NESTING)) return std::nullopt;
    if (admitted.text.size() == read.bytes->size()) return std::move(read.bytes);
    return std::string(admitted.text);
}

namespace {

// The quick reading first, held to the nesting limit as it goes: a text it reads through needs
// no count of its brackets first. Any other text is counted and left to the full parse.
std::optional<ordered_json> parse_admitted(std::string_view text, Bom bom, std::span<const std::string_view> kept,
                                           bool only_kept) {
    const Admitted marked = admit_marked_text(text, bom);
    if (marked.refusal) return std::nullopt;
    if (auto quick = json_detail::read_quickly(marked.text, MAX_JSON_NESTING, kept, only_kept)) return quick;
    const Admitted admitted = admit_json_text(text, bom);
    if (admitted.refusal) return std::nullopt;
    return json_detail::parse_fully(admitted.text, 0, kept, only_kept).value;
}

}  // namespace

std::optional<ordered_json> parse_json_text(std::string_view text, Bom bom) {
    try {
        return parse_admitted(text, bom, {}, false);
    } catch (const std::exception&) {
        // Parse errors come back as no value; this only catches running out of memory on a
        // hostile file, which a reader should treat like any other unusable file.
        return std::nullopt;
    }
}

std::optional<ordered_json> parse_json_members(std::string_view text, Bom bom, std::span<const std::string_view> kept) {
    try {
        return parse_admitted(text, bom, kept, true);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

JsonParse parse_json_text_reporting(std::string_view text, Bom bom) {
    const Admitted admitted = admit_json_text(text, bom);
    if (admitted.refusal) return {std::nullopt, *admitted.refusal};
    json_detail::OrderedParse parsed = json_detail::parse_ordered(admitted.text);
    return {std::move(parsed.value), std::move(parsed.error)};
}

std::string dump_json(const ordered_json& value, int indent) {
    return value.dump(indent, ' ', false, ordered_json::error_handler_t::replace);
}

std::optional<Utf8Fault> find_utf8_fault(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) low = 0xA0;   // overlong
            if (lead == 0xED) high = 0x9F;  // surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;   // overlong
            if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
        } else {
            return Utf8Fault{i, 1, "invalid start byte"};
        }
        for (std::size_t k = 1; k < length; ++k) {
            if (i + k >= bytes.size()) return Utf8Fault{i, k, "unexpected end of data"};
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            const unsigned char min = k == 1 ? low : 0x80;
            const unsigned char max = k == 1 ? high : 0xBF;
            if (next < min || next > max) return Utf8Fault{i, k, "invalid continuation byte"};
        }
        i += length;
    }
    return std::nullopt;
}

namespace {

constexpr std::size_t kMtN = 624;
constexpr std::size_t kMtM = 397;

}  // namespace

Mt19937::Mt19937() {
    std::random_device device;
    std::vector<std::uint32_t> key(kMtN);
    for (auto& word : key) word = device();
    seed_by_array(key);
}

Mt19937::Mt19937(const std::vector<std::uint32_t>& key) { seed_by_array(key); }

Mt19937 Mt19937::from_text_key(std::string_view key) {
    QByteArray bytes(key.data(), static_cast<qsizetype>(key.size()));
    bytes += QCryptographicHash::hash(bytes, QCryptographicHash::Sha512);
    // Big-endian bytes to 32-bit words, least significant word first; leading zero words dropped,
    // as a number's bit length would drop them.
    std::vector<std::uint32_t> words;
    for (qsizetype end = bytes.size(); end > 0; end -= 4) {
        std::uint32_t word = 0;
        for (qsizetype i = std::max<qsizetype>(0, end - 4); i < end; ++i)
            word = (word << 8) | static_cast<std::uint8_t>(bytes[i]);
        words.push_back(word);
    }
    while (!words.empty() && words.back() == 0) words.pop_back();
    if (words.empty()) words.push_back(0);
    return Mt19937(words);
}

void Mt19937::seed_by_array(const std::vector<std::uint32_t>& key) {
    state_[0] = 19650218u;
    for (std::size_t i = 1; i < kMtN; ++i)
        state_[i] = 1812433253u * (state_[i - 1] ^ (state_[i - 1] >> 30)) + static_cast<std::uint32_t>(i);
    std::size_t i = 1;
    std::size_t j = 0;
    const std::size_t length = std::max<std::size_t>(key.size(), 1);
    for (std::size_t k = std::max(kMtN, length); k > 0; --k) {
        state_[i] = (state_[i] ^ ((state_[i - 1] ^ (state_[i - 1] >> 30)) * 1664525u)) + (key.empty() ? 0u : key[j]) +
                    static_cast<std::uint32_t>(j);
        ++i;
        ++j;
        if (i >= kMtN) {
            state_[0] = state_[kMtN - 1];
            i = 1;
        }
        if (j >= length) j = 0;
    }
    for (std::size_t k = kMtN - 1; k > 0; --k) {
        state_[i] =
            (state_[i] ^ ((state_[i - 1] ^ (state_[i - 1] >> 30)) * 1566083941u)) - static_cast<std::uint32_t>(i);
        ++i;
        if (i >= kMtN) {
            state_[0] = state_[kMtN - 1];
            i = 1;
        }
    }
    state_[0] = 0x80000000u;
    index_ = kMtN;
}

std::uint32_t Mt19937::next_u32() {
    if (index_ >= kMtN) {
        constexpr std::uint32_t kUpper = 0x80000000u;
        constexpr std::uint32_t kLower = 0x7fffffffu;
        constexpr std::uint32_t kMatrix = 0x9908b0dfu;
        for (std::size_t k = 0; k < kMtN; ++k) {
            const std::uint32_t y = (state_[k] & kUpper) | (state_[(k + 1) % kMtN] & kLower);
            state_[k] = state_[(k + kMtM) % kMtN] ^ (y >> 1) ^ ((y & 1u) ? kMatrix : 0u);
        }
        index_ = 0;
    }
    std::uint32_t y = state_[index_++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= y >> 18;
    return y;
}

double Mt19937::uniform01() {
    const std::uint32_t a = next_u32() >> 5;
    const std::uint32_t b = next_u32() >> 6;
    return (a * 67108864.0 + b) * (1.0 / 9007199254740992.0);
}

std::uint64_t Mt19937::below(std::uint64_t n) {
    if (n == 0) return 0;
    const int bits = static_cast<int>(std::bit_width(n));
    for (;;) {
        // Whole 32-bit words from the least significant end, the last one cut to its top bits.
        std::uint64_t value = 0;
        int filled = 0;
        for (int remaining = bits; remaining > 0; remaining -= 32) {
            std::uint32_t word = next_u32();
            if (remaining < 32) word >>= (32 - remaining);
            value |= static_cast<std::uint64_t>(word) << filled;
            filled += 32;
        }
        if (value < n) return value;
    }
}

const ordered_json& member(const ordered_json& record, std::string_view key) {
    static const ordered_json none;
    const ordered_json* found = find_member(record, key);
    return found ? *found : none;
}

const ordered_json* find_member(const ordered_json& record, std::string_view key) {
    if (!record.is_object()) return nullptr;
    const auto it = record.find(key);
    return it == record.end() ? nullptr : &*it;
}

std::optional<double> to_finite_real(const ordered_json& value) {
    const auto real = to_real(value);
    if (!real || !std::isfinite(*real)) return std::nullopt;
    return real;
}

}  // namespace quelvar::values
