/*
 * Reads and changes INI files in two ways. Single keys are looked up and edited in the file's raw
 * bytes, and the fixed-key helpers for weather effects and the video filter all end in
 * read_ini_section_value or write_ini_section_value. race.ini instead goes through a parsed
 * document, loaded and written whole. Reading a key turns a failed read into "not found", while
 * the writers and the document loader report an error text; each write hands the complete new
 * content to write_file_atomic.
 */
#include "services/race_config/game_ini.h"

#include <system_error>

#include "core/atomic_file.h"
#include "core/values.h"

namespace quelvar::race_config {

namespace {

namespace fs = std::filesystem;

// The game's INI files are a few kilobytes; anything far larger is not one of them.
constexpr std::uintmax_t kMaxIniBytes = 16u * 1024 * 1024;

// Strips quotes of both kinds in any mix and without needing pairs, so "abc with only an opening
// quote gives abc. A text of quotes alone gives an empty one, since the two indexes stop where
// they meet.
std::string strip_quotes(std::string text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && (text[begin] == '"' || text[begin] == '\'')) ++begin;
    while (end > begin && (text[end - 1] == '"' || text[end - 1] == '\'')) --end;
    return text.substr(begin, end - begin);
}

// A value as a player's file holds it may be in any encoding; one that is not UTF-8 is cleaned
// at the byte level so that writing it back later restores the very same bytes.
std::string clean_file_value(std::string_view raw) {
    if (values::is_valid_utf8(raw)) return normalize_ini_value(nlohmann::ordered_json(std::string(raw)));
    while (!raw.empty() && (raw.front() == ' ' || (raw.front() >= '\t' && raw.front() <= '\r'))) raw.remove_prefix(1);
    while (!raw.empty() && (raw.back() == ' ' || (raw.back() >= '\t' && raw.back() <= '\r'))) raw.remove_suffix(1);
    // Quotes go after the outer white space and nothing is trimmed again, so white space inside
    // the quotes is kept.
    return strip_quotes(std::string(raw));
}

std::optional<std::string> read_ini_bytes(const fs::path& path) {
    if (path.empty()) return std::nullopt;
    std::error_code ec;
    if (!fs::exists(path, ec)) return std::nullopt;
    auto read = files::read_regular_file(path, kMaxIniBytes);
    return std::move(read.bytes);
}

IniWriteOutcome failed(std::string error) { return {false, std::move(error)}; }

}  // namespace

std::string normalize_ini_value(const nlohmann::ordered_json& value) {
    if (!values::is_truthy(value)) return {};
    return strip_quotes(values::trim(values::to_text(value)));
}

IniValue read_ini_section_value(const fs::path& path, std::string_view section, std::string_view key) {
    const auto bytes = read_ini_bytes(path);
    if (!bytes) return {};
    const auto raw = ini::find_key_value(*bytes, section, key);
    if (!raw) return {};
    // Without a ";" find gives npos and substr keeps the whole value. For FILTER=natural ;note the
    // cut leaves "natural " and the cleaning drops the blank. The view points into raw, which has
    // to live until the cleaning is done.
    const std::string_view value = std::string_view(*raw).substr(0, raw->find(';'));
    // found is true even for a key with an empty value, which is how a caller tells it from a
    // missing key.
    return {clean_file_value(value), true};
}

std::string read_weather_fx_basic_value(const fs::path& weather_fx_path, std::string_view key) {
    return read_ini_section_value(weather_fx_path, "BASIC", key).value;
}

std::string read_weather_fx_implementation(const fs::path& weather_fx_path) {
    return read_weather_fx_basic_value(weather_fx_path, "IMPLEMENTATION");
}

IniValue read_video_post_process_filter(const fs::path& video_ini_path) {
    return read_ini_section_value(video_ini_path, "POST_PROCESS", "FILTER");
}

IniWriteOutcome write_ini_section_value(const fs::path& path, std::string_view section, std::string_view key,
                                        const std::optional<std::string>& value, bool remove) {
    if (path.empty()) return failed("INI config path is missing");
    std::error_code ec;
    const bool exists = fs::exists(path, ec);
    if (ec) return failed(ec.message());
    // This has to come before create_directories, or removing a key from a missing file could
    // leave new folders behind.
    if (!exists && remove) return {true, {}};
    if (path.has_parent_path()) {
        fs::create_directories(path.parent_path(), ec);
        if (ec) return failed(ec.message());
    }
    std::string bytes;
    if (exists) {
        auto read = files::read_file(path);
        // Stopping here keeps an unreadable file from being treated as empty and replaced by one
        // holding just the new key.
        if (!read.bytes) return failed(read.error);
        bytes = std::move(*read.bytes);
    }
    // Without a value, the text passed on is what values::to_text gives for null.
    const std::string text = value ? *value : values::to_text(nullptr);
    const std::string edited = ini::edit_key_line(bytes, section, key, text, remove);
    auto written = files::write_file_atomic(path, edited);
    if (!written) return failed(written.error);
    return {true, {}};
}

IniWriteOutcome write_weather_fx_implementation(const fs::path& weather_fx_path,
                                                const std::optional<std::string>& implementation, bool remove) {
    return write_ini_section_value(weather_fx_path, "BASIC", "IMPLEMENTATION", implementation, remove);
}

IniWriteOutcome write_video_post_process_filter(const fs::path& video_ini_path, const std::optional<std::string>& value,
                                                bool remove) {
    return write_ini_section_value(video_ini_path, "POST_PROCESS", "FILTER", value, remove);
}

std::optional<std::string> get_weather_fx_implementation_for_mode(std::string_view weather_mode) {
    const std::string mode = values::trim_lower(weather_mode);
    if (mode == "pure_lcs") return std::string(PURE_LCS_WEATHER_FX_IMPLEMENTATION);
    if (mode == "pure") return std::string(PURE_WEATHER_FX_IMPLEMENTATION);
    return std::nullopt;
}

IniWriteOutcome apply_weather_fx_implementation(const fs::path& weather_fx_path, std::string_view weather_mode) {
    const auto implementation = get_weather_fx_implementation_for_mode(weather_mode);
    // A mode with no implementation passes remove as true, so the key is deleted and not set to
    // the text for null.
    return write_weather_fx_implementation(weather_fx_path, implementation, !implementation.has_value());
}

RaceConfigLoad load_race_config(const fs::path& race_ini_path) {
    RaceConfigLoad load;
    std::error_code ec;
    if (race_ini_path.empty() || !fs::exists(race_ini_path, ec)) return load;
    auto read = files::read_file(race_ini_path);
    if (!read.bytes) {
        load.error = read.error;
        return load;
    }
    // Checked on the raw bytes before parsing, so the reported position refers to the file itself
    // and the document stays empty on a fault.
    if (const auto fault = values::find_utf8_fault(*read.bytes)) {
        load.error = "not UTF-8 at byte " + std::to_string(fault->position) + ": " + fault->reason;
        return load;
    }
    ini::Dialect dialect;  // the common dialect, keys as written
    auto parsed = ini::parse_document(*read.bytes, dialect);
    if (!parsed.document) {
        load.error = std::move(parsed.error);
        return load;
    }
    load.document = std::move(*parsed.document);
    return load;
}

IniWriteOutcome write_race_config(const ini::Document& config, const fs::path& race_ini_path) {
    if (race_ini_path.empty()) return failed("race.ini path is missing");
    // LF line ends: the game reads either, and this is what the platform writes.
    std::string text;
    for (const auto& section : config.sections) {
        text += "[" + section.name + "]\n";
        for (const auto& [key, value] : section.entries) {
            // A value of several lines goes out with its later lines indented, so that it reads
            // back as one value.
            std::string line = key + "=";
            // Under key k, a value of "a", a line break and "b" becomes the line "k=a" followed by
            // a line holding a tab and "b".
            for (const char c : value) {
                line += c;
                if (c == '\n') line += '\t';
            }
            text += line + "\n";
        }
        text += "\n";
    }
    auto written = files::write_file_atomic(race_ini_path, text);
    if (!written) return failed(written.error);
    return {true, {}};
}

}  // namespace quelvar::race_config
