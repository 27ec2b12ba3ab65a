#pragma once
// The loose conversion rules that stored data, settings and shipped documents follow.
// One place for them, so every subsystem reads a "5", 5.0, " 5 " or true the same way.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Only names the json types: a unit that works with json values includes <nlohmann/json.hpp>.
#include <nlohmann/json_fwd.hpp>

namespace quelvar::values {

using ordered_json = nlohmann::ordered_json;

// false for null, false, 0, 0.0, "", [] and {}; true otherwise (the text "false" is true).
bool is_truthy(const ordered_json& value);

// Whole number from a json value: integers as they are (unsigned ones past the int64 range
// clamp to its maximum), reals truncated toward zero (finite ones clamped to the int64 range
// first; NaN and the infinities give nothing, since an infinite count is a broken value rather
// than a very large one), booleans 1/0, texts through parse_int. Anything else gives nothing.
std::optional<std::int64_t> to_int(const ordered_json& value);
// Text holding an optional sign and decimal digits, with white space around it allowed.
// No hex, no fraction, no exponent. Out-of-range values give nothing.
std::optional<std::int64_t> parse_int(std::string_view text);

// Real from a json value: numbers as they are, booleans 1/0, texts through parse_real.
std::optional<double> to_real(const ordered_json& value);
// to_real, but only a finite number.
std::optional<double> to_finite_real(const ordered_json& value);
// Decimal real text ("1", "-2.5", ".5", "1e3"), white space around it allowed;
// inf, nan and hex forms are refused.
std::optional<double> parse_real(std::string_view text);

// The text form of a value as stored texts expect it: texts unchanged, integers in decimal,
// reals in their shortest round-trip form with ".0" for whole values ("24.0", "1e+16",
// "1e-05"), booleans "True"/"False", null "None"; arrays and objects as compact JSON.
std::string to_text(const ordered_json& value);
// The same for a real alone.
std::string real_to_text(double value);
// Exactly `decimals` digits after the point, the exact binary value rounded half to even, in
// any locale ("16.00", "-0.50", "1.500"); "inf", "-inf" and "nan" as they are.
std::string fixed_decimals(double value, int decimals);
// `text` between two `quote` characters, with that quote, a backslash and control characters
// escaped (\n \r \t, else \xNN); `c1_controls` shows U+0080..U+009F by their code as well.
std::string quote_text(std::string_view text, char quote, bool c1_controls = false);
// A list of texts as log lines and reasons show it: ['a', 'b'], each item in single quotes
// with a quote, a backslash and control characters (C0 and C1) escaped (\' \\ \n \r \t \xNN).
std::string quoted_list(const std::vector<std::string>& items);

// Round half to even ("banker's rounding"), as stored scores were rounded.
double round_half_even(double value);
// round_half_even to `digits` decimals, decided on the exact binary value the way Python's
// round(x, n) does: 0.125 -> 0.12, but 2.675 (stored just below the tie) -> 2.67. Negative
// `digits` round to tens, hundreds, ... by plain scaling. Infinities and NaN come back as they are.
double round_half_even(double value, int digits);

// Unicode-aware: white space of any script is trimmed, letters of any script lowered.
std::string trim(std::string_view text);
std::string to_lower(std::string_view text);
std::string trim_lower(std::string_view text);
// Full case mapping, so a letter may grow: "straße" upper-cases to "STRASSE".
std::string to_upper(std::string_view text);
// At most `max_code_points` code points; never cuts a UTF-8 sequence in two.
std::string truncate_code_points(std::string_view text, std::size_t max_code_points);
// Number of code points of a UTF-8 text.
std::size_t code_point_length(std::string_view text);

// Where a byte text stops being strict UTF-8 (no overlong forms, no surrogates, nothing past
// U+10FFFF), with the reason a decoder would give; nothing when it is valid throughout.
struct Utf8Fault {
    std::size_t position;
    std::size_t length;  // bytes of the broken sequence (its maximal invalid subpart, at least 1)
    std::string reason;  // "invalid start byte", "invalid continuation byte", "unexpected end of data"
};
std::optional<Utf8Fault> find_utf8_fault(std::string_view bytes);
inline bool is_valid_utf8(std::string_view bytes) { return !find_utf8_fault(bytes); }

inline constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";
// The text without one leading UTF-8 byte-order mark.
inline std::string_view strip_utf8_bom(std::string_view text) {
    return text.starts_with(UTF8_BOM) ? text.substr(UTF8_BOM.size()) : text;
}
// The bytes as text, each broken sequence (its longest broken prefix) read as one U+FFFD: a stray
// byte in a hand-edited file costs one character, not the file.
std::string replace_invalid_utf8(std::string_view bytes);

// Today's local calendar date as "YYYY-MM-DD".
std::string local_date_today();

// How a reader treats a UTF-8 byte-order mark at the start of a JSON file.
enum class Bom { Allow, Reject };

// How many arrays and objects a JSON document from outside may hold one inside the other.
// Real files stay a few levels deep. A deeper document is refused while it is read, before any
// value is built: the parser itself would cope, but copying, printing or comparing the value
// recurses once per level, and a small hostile file would run a thread out of stack.
inline constexpr int MAX_JSON_NESTING = 64;

// Reads and parses a JSON file. Nothing when the file is missing, unreadable, not valid
// UTF-8 JSON, nested deeper than MAX_JSON_NESTING, or starts with a byte-order mark while
// `bom` is Reject.
// The largest JSON file any reader takes from disk; a larger one is treated as unreadable, so
// that a huge or endless file cannot take the program's memory and minutes of its time.
inline constexpr std::uintmax_t MAX_JSON_FILE_BYTES = 16ull * 1024 * 1024;

// A regular file of at most MAX_JSON_FILE_BYTES, parsed; nothing when it is not one or not JSON.
std::optional<ordered_json> read_json_file(const std::filesystem::path& path, Bom bom);
// Same, from bytes already in memory.
std::optional<ordered_json> parse_json_text(std::string_view text, Bom bom);
namespace json_detail {
struct TopMember;
}

// The text of such a file that read_json_file would accept, without its byte-order mark, for a
// reader that builds only part of it later (with json_detail::scan_top_members, or with
// json_detail::top_members_at and where the members stand, noted in `top_members` by the
// check); nothing where read_json_file gives nothing.
std::optional<std::string> read_sound_json_text(
    const std::filesystem::path& path, Bom bom,
    std::optional<std::vector<json_detail::TopMember>>* top_members = nullptr);

// parse_json_text_reporting, which says why a text was refused, is in core/json_parse.h.

// The Mersenne Twister MT19937 exactly as its reference code, with the draws built on it the way
// the widely used scripting runtimes build them, so that a text key gives the same sequence of
// draws on every machine. One generator serves a whole process (securely seeded), or one call
// that must repeat itself (seeded from a key). Not for use from two threads at once.
class Mt19937 {
public:
    // Seeded from the operating system's secure source.
    Mt19937();
    // The reference initialisation by an array of 32-bit words.
    explicit Mt19937(const std::vector<std::uint32_t>& key);
    // The key's UTF-8 bytes followed by their SHA-512 digest, read as one big-endian number
    // whose 32-bit words, least significant first, seed the generator.
    static Mt19937 from_text_key(std::string_view key);

    std::uint32_t next_u32();
    // Uniform in [0, 1) with 53 random bits.
    double uniform01();
    // Uniform in [0, n) by taking the top bits of fresh outputs until one falls below n;
    // 0 for n == 0.
    std::uint64_t below(std::uint64_t n);
    // Fisher-Yates from the last index down, each swap partner drawn with below(i + 1).
    template <typename T>
    void shuffle(std::vector<T>& items) {
        for (std::size_t i = items.size(); i > 1; --i) std::swap(items[i - 1], items[below(i)]);
    }
    // A uniformly chosen index of a non-empty range of `size` elements.
    std::size_t choice_index(std::size_t size) { return static_cast<std::size_t>(below(size)); }

private:
    void seed_by_array(const std::vector<std::uint32_t>& key);
    std::array<std::uint32_t, 624> state_{};
    std::size_t index_ = 625;
};

// The text form used for every JSON file the program writes: `indent` spaces per level,
// non-ASCII kept, invalid UTF-8 replaced rather than thrown on, no trailing line break.
std::string dump_json(const ordered_json& value, int indent = 4);

// The member `key` of an object: a null value when `record` is not an object or lacks it.
const ordered_json& member(const ordered_json& record, std::string_view key);
// The member `key` of an object, or nullptr when `record` is not an object or lacks it.
const ordered_json* find_member(const ordered_json& record, std::string_view key);

}  // namespace quelvar::values
