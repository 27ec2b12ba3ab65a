#include "app/shell/locale.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <system_error>
#include <vector>

#include "app/shell/app_log.h"
#include "config/constants.h"
#include "core/atomic_file.h"
#include "core/values.h"

namespace quelvar::app::locale {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kLanguageKey = "LANGUAGE";
constexpr std::string_view kSoundKey = "SOUND_ENABLED";

void log_overlay_failure(const std::string& error) { log_event("Failed to save overlay language setting: " + error); }

// A table's text for the key, when it holds a non-empty one.
std::optional<std::string> lookup(const ordered_json& localization, std::string_view locale, std::string_view key) {
    if (!localization.is_object()) return std::nullopt;
    const auto table = localization.find(locale);
    if (table == localization.end() || !table->is_object()) return std::nullopt;
    const auto text = table->find(key);
    if (text == table->end() || !text->is_string()) return std::nullopt;
    std::string value = text->get<std::string>();
    if (value.empty()) return std::nullopt;
    return value;
}

std::string fill_fields(const std::string& text, const std::map<std::string, std::string>& fields) {
    if (fields.empty()) return text;
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto open = text.find('{', pos);
        if (open == std::string::npos) break;
        const auto close = text.find('}', open + 1);
        if (close == std::string::npos) break;
        out.append(text, pos, open - pos);
        const auto field = fields.find(text.substr(open + 1, close - open - 1));
        if (field != fields.end()) {
            out += field->second;
        } else {
            out.append(text, open, close - open + 1);
        }
        pos = close + 1;
    }
    out.append(text, pos, std::string::npos);
    return out;
}

struct Line {
    std::string_view body;  // without its line ending
    std::string_view end;   // "\r\n", "\n" or "" for the last line without one
};

std::vector<Line> split_lines(std::string_view text) {
    std::vector<Line> lines;
    while (!text.empty()) {
        const auto lf = text.find('\n');
        if (lf == std::string_view::npos) {
            lines.push_back({text, {}});
            break;
        }
        const bool crlf = lf > 0 && text[lf - 1] == '\r';
        lines.push_back({text.substr(0, crlf ? lf - 1 : lf), text.substr(crlf ? lf - 1 : lf, crlf ? 2 : 1)});
        text.remove_prefix(lf + 1);
    }
    return lines;
}

// The key of a KEY=VALUE line as the overlay reads it (trimmed, exact case); nothing for a
// line without "=".
std::optional<std::string> key_of(std::string_view body) {
    const auto eq = body.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    return values::trim(body.substr(0, eq));
}

}  // namespace

std::string loose_text(const ordered_json& value) {
    if (!values::is_truthy(value)) return {};
    return values::trim(values::to_text(value));
}

std::string normalize_locale_code(const ordered_json& value, const std::set<std::string>& offered) {
    const std::string code = loose_text(value);
    if (offered.count(code)) return code;
    return std::string(config::DEFAULT_LOCALE);
}

std::string language_display_name(const ordered_json& value) {
    const std::string code = loose_text(value);
    for (const auto& [supported, name] : config::SUPPORTED_LOCALES) {
        if (supported == code) return std::string(name);
    }
    return code.empty() ? std::string(config::DEFAULT_LOCALE) : code;
}

bool is_first_start(const ordered_json& raw_settings) {
    if (!raw_settings.is_object()) return true;
    const auto it = raw_settings.find("locale");
    if (it == raw_settings.end()) return true;
    // The stored value's text form: null reads as "None" and so is not blank.
    return values::trim(values::to_text(*it)).empty();
}

std::string translate(const ordered_json& localization, std::string_view locale, std::string_view key,
                      const std::map<std::string, std::string>& fields) {
    for (std::string_view table : {locale, config::DEFAULT_LOCALE, std::string_view("en")}) {
        if (auto text = lookup(localization, table, key)) return fill_fields(*text, fields);
    }
    return fill_fields(std::string(key), fields);
}

std::string set_overlay_language(std::string_view text, std::string_view locale) {
    std::string out;
    out.reserve(text.size() + 48);
    bool has_language = false;
    bool has_sound = false;
    std::string_view line_end;
    const auto lines = split_lines(text);
    for (const auto& line : lines) {
        if (line_end.empty() && !line.end.empty()) line_end = line.end;
        const auto key = key_of(line.body);
        if (key && *key == kLanguageKey) {
            has_language = true;
            const auto eq = line.body.find('=');
            // The blanks the player put after "=" stay; only the value changes.
            std::string_view value = line.body.substr(eq + 1);
            const auto value_start = value.find_first_not_of(" \t");
            out.append(line.body.substr(0, eq + 1));
            if (value_start != std::string_view::npos) out.append(value.substr(0, value_start));
            out.append(locale);
        } else {
            if (key && *key == kSoundKey) has_sound = true;
            out.append(line.body);
        }
        out.append(line.end);
    }
    if (line_end.empty()) line_end = "\r\n";

    std::vector<std::string> missing;
    if (!has_language) missing.push_back(std::string(kLanguageKey) + "=" + std::string(locale));
    if (!has_sound) missing.push_back(std::string(kSoundKey) + "=1");
    if (missing.empty()) return out;

    const bool ended_with_break = !lines.empty() && !lines.back().end.empty();
    if (!lines.empty() && !ended_with_break) out.append(line_end);
    for (std::size_t i = 0; i < missing.size(); ++i) {
        if (i > 0) out.append(line_end);
        out.append(missing[i]);
    }
    if (ended_with_break) out.append(line_end);
    return out;
}

OverlayWrite write_overlay_language(const fs::path& path, std::string_view locale) {
    std::error_code ec;
    const auto status = fs::status(path, ec);
    const bool missing = ec == std::errc::no_such_file_or_directory || (!ec && !fs::exists(status));
    if (ec && !missing) {
        log_overlay_failure("cannot open " + path.string() + ": " + ec.message() + "; the file is left as it is");
        return OverlayWrite::unreadable;
    }

    std::string current;
    if (missing) {
        std::error_code folder_ec;
        if (!fs::is_directory(path.parent_path(), folder_ec)) {
            log_overlay_failure("the overlay folder " + path.parent_path().string() + " does not exist");
            return OverlayWrite::folder_missing;
        }
    } else {
        std::ifstream in(path, std::ios::binary);
        if (!in.is_open()) {
            log_overlay_failure("cannot open " + path.string() + ": " + std::strerror(errno) +
                                "; the file is left as it is");
            return OverlayWrite::unreadable;
        }
        std::array<char, 16 * 1024> chunk{};
        while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0) {
            current.append(chunk.data(), static_cast<std::size_t>(in.gcount()));
        }
        if (in.bad()) {
            log_overlay_failure("cannot read " + path.string() + ": " + std::strerror(errno) +
                                "; the file is left as it is");
            return OverlayWrite::unreadable;
        }
    }

    const auto outcome = files::write_file_atomic(path, set_overlay_language(current, locale));
    if (!outcome) {
        log_overlay_failure(outcome.error);
        return OverlayWrite::write_failed;
    }
    return OverlayWrite::written;
}

}  // namespace quelvar::app::locale
