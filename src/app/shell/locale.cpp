/*
 * Turns stored locale values into codes and names, looks up and fills translated texts, and
 * rewrites the overlay's settings file with a new language. The rewrite goes from bytes to unique
 * key/value entries, then to a map with the known keys first, and only then to disk, so bytes that
 * are not UTF-8 are refused before anything is written. set_overlay_language and
 * write_overlay_language share that transformation: the first returns the text, the second stores
 * it. Nothing is remembered between calls.
 */
#include "app/shell/locale.h"

#include <algorithm>
#include <array>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "app/shell/app_log.h"
#include "config/constants.h"
#include "core/atomic_file.h"
#include "core/values.h"
#include "services/race_config/overlay_settings.h"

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
    // An empty text counts as absent, so translate goes on to the next table instead of showing a
    // blank.
    if (value.empty()) return std::nullopt;
    return value;
}

// Copies the text in one pass from left to right, so braces inside a filled-in value are never
// taken for another placeholder. With name = "Ann", "Hi {name}, {{x}} {y}" becomes "Hi Ann, {x}
// {y}".
std::string fill_fields(const std::string& text, const std::map<std::string, std::string>& fields) {
    // Without fields a template is shown as it stands, doubled braces included.
    if (fields.empty()) return text;
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char c = text[pos];
        // Doubling has to be tested before placeholders, otherwise "{{" would open a field whose
        // name begins with a brace.
        const bool doubled = pos + 1 < text.size() && text[pos + 1] == c;
        if ((c == '{' || c == '}') && doubled) {
            out += c;  // a doubled brace is one literal brace
            pos += 2;
            continue;
        }
        if (c == '{') {
            const auto close = text.find('}', pos + 1);
            // An opening brace that is never closed ends the scan, and the append after the loop
            // copies the rest as typed.
            if (close == std::string::npos) break;
            const auto field = fields.find(text.substr(pos + 1, close - pos - 1));
            if (field != fields.end()) {
                out += field->second;
            } else {
                // The length takes in both braces: for "{ab}" at 0, close is 3 and four characters
                // are copied.
                out.append(text, pos, close - pos + 1);
            }
            pos = close + 1;
            continue;
        }
        out += c;
        ++pos;
    }
    out.append(text, pos, std::string::npos);
    return out;
}

// The overlay's own keys in the order it lists them; a rewritten file puts these first.
constexpr std::array<std::string_view, 33> kOverlayKeyOrder = {
    "SESSION_ACTIVE",
    "SESSION_KEY",
    "SESSION_MODE",
    "LANGUAGE",
    "ACADEMY_LESSON_ID",
    "ACADEMY_FAIL_ON_DAMAGE_PERCENT",
    "RESET_SESSION_TIMER_ON_RESTART",
    "OVERLAY_SETUP_SAVED",
    "AI_LEVEL",
    "OVERTAKE_DURATION",
    "FONT_SIZE_TEXT",
    "FONT_SIZE_TIMER",
    "SOUND_ENABLED",
    "SESSION_DURATION_MIN",
    "EARLY_WIN_GAP",
    "MAX_DAMAGE_PERCENT",
    "FONT_SIZE_SESSION",
    "RESTART_COUNT",
    "PLAYER_NAME",
    "CURRENT_STAGE",
    "TRACK_NAME",
    "CAR_NAME",
    "SCREEN_WIDTH",
    "SCREEN_HEIGHT",
    "TOP_BAR_WIDTH",
    "TOP_BAR_HEIGHT",
    "TOP_BAR_TEXT_OFFSET_Y",
    "OVERLAY_SCALE",
    "TOP_BAR_LEFT_BLOCK_OFFSET",
    "TOP_BAR_RIGHT_BLOCK_OFFSET",
    "MESSAGE_WIDTH",
    "FONT_WEIGHT_TEXT",
    "FONT_WEIGHT_TIMER",
};

// Replaces in place or appends, so keys stay unique and a repeated one keeps its first position:
// A=1, B=2, A=3 gives A=3, B=2.
void set_entry(KeyValueEntries& entries, std::string key, std::string value) {
    const auto it = std::find_if(entries.begin(), entries.end(), [&](const auto& entry) { return entry.first == key; });
    if (it != entries.end()) {
        it->second = std::move(value);
    } else {
        entries.emplace_back(std::move(key), std::move(value));
    }
}

// The result points into `entries`; a set_entry that appends may move the elements and leave it
// dangling.
const std::string* find_entry(const KeyValueEntries& entries, std::string_view key) {
    for (const auto& [name, value] : entries) {
        if (name == key) return &value;
    }
    return nullptr;
}

}  // namespace

std::string loose_text(const ordered_json& value) {
    // Falsy values are cut off before the conversion because null has a text form that is not
    // empty and would pass for a code.
    if (!values::is_truthy(value)) return {};
    return values::trim(values::to_text(value));
}

std::string normalize_locale_code(const ordered_json& value, const std::set<std::string>& offered) {
    const std::string code = loose_text(value);
    if (offered.count(code)) return code;
    // The default is not checked against `offered`, so the result can be a code outside the set,
    // as it is when the set is empty.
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
    // The default locale may itself be "en"; the third look then repeats the second and changes
    // nothing.
    for (std::string_view table : {locale, config::DEFAULT_LOCALE, std::string_view("en")}) {
        if (auto text = lookup(localization, table, key)) return fill_fields(*text, fields);
    }
    // The key gets its fields filled too, so a key written as a sentence with placeholders still
    // reads properly.
    return fill_fields(std::string(key), fields);
}

std::optional<KeyValueEntries> read_key_value_entries(std::string_view bytes) {
    bytes = values::strip_utf8_bom(bytes);
    const auto lines = race_config::parse_key_value_lines(bytes);
    if (!lines) return std::nullopt;
    KeyValueEntries entries;
    // Trimming comes before the duplicate test, so keys that differ only in surrounding blanks
    // become one entry.
    for (const auto& [key, value] : *lines) set_entry(entries, values::trim(key), values::trim(value));
    return entries;
}

namespace {

// The file's entries after the change, in the order they are written.
std::optional<race_config::SettingsMap> with_overlay_language(std::string_view text, std::string_view locale) {
    auto entries = read_key_value_entries(text);
    if (!entries) return std::nullopt;
    set_entry(*entries, std::string(kLanguageKey), std::string(locale));
    // Only absence is tested, so a SOUND_ENABLED already in the file keeps its value, even an
    // empty one.
    if (!find_entry(*entries, kSoundKey)) set_entry(*entries, std::string(kSoundKey), "1");

    race_config::SettingsMap ordered;
    // Keys missing from the entries are passed over, so the fixed list sets the order but adds no
    // settings.
    for (const std::string_view key : kOverlayKeyOrder) {
        if (const std::string* value = find_entry(*entries, key)) ordered[std::string(key)] = *value;
    }
    // The remaining keys follow in the order read: Z=1, LANGUAGE=en, B=2 ends up as LANGUAGE,
    // SOUND_ENABLED, Z, B.
    for (const auto& [key, value] : *entries) {
        if (std::find(kOverlayKeyOrder.begin(), kOverlayKeyOrder.end(), key) == kOverlayKeyOrder.end()) {
            ordered[key] = value;
        }
    }
    return ordered;
}

}  // namespace

std::optional<std::string> set_overlay_language(std::string_view text, std::string_view locale) {
    const auto settings = with_overlay_language(text, locale);
    if (!settings) return std::nullopt;
    return race_config::format_key_value_settings(*settings).text;
}

OverlayWrite write_overlay_language(const fs::path& path, std::string_view locale) {
    std::error_code ec;
    const auto status = fs::status(path, ec);
    // An absent path may show up as an error or just as a status, so both forms count. Any other
    // error, such as a denied permission, says nothing about the content, and going on as if the
    // file were empty would lose its settings.
    const bool missing = ec == std::errc::no_such_file_or_directory || (!ec && !fs::exists(status));
    if (ec && !missing) {
        log_overlay_failure("cannot open " + path.string() + ": " + ec.message() + "; the file is left as it is");
        return OverlayWrite::unreadable;
    }

    std::string current;
    // For a missing file `current` stays empty, and the rewrite then holds just LANGUAGE and
    // SOUND_ENABLED=1.
    if (missing) {
        std::error_code folder_ec;
        if (!fs::is_directory(path.parent_path(), folder_ec)) {
            log_overlay_failure("the overlay folder " + path.parent_path().string() + " does not exist");
            return OverlayWrite::folder_missing;
        }
    } else {
        auto read = files::read_file(path);
        if (!read.bytes) {
            log_overlay_failure(read.error + "; the file is left as it is");
            return OverlayWrite::unreadable;
        }
        current = std::move(*read.bytes);
    }

    const auto rewritten = with_overlay_language(current, locale);
    if (!rewritten) {
        // The faulty byte is looked up for the log message alone; the rewrite reports only that it
        // refused the text.
        const auto fault = values::find_utf8_fault(current);
        log_overlay_failure("cannot read " + path.string() + ": not UTF-8 text (byte " +
                            std::to_string(fault ? fault->position : 0) + ": " + (fault ? fault->reason : "") +
                            "); the file is left as it is");
        return OverlayWrite::unreadable;
    }
    // The write comes after all the refusals above, so those paths leave the file untouched.
    const auto outcome = race_config::write_key_value_settings(path, *rewritten);
    if (!outcome) {
        log_overlay_failure(outcome.error);
        return OverlayWrite::write_failed;
    }
    return OverlayWrite::written;
}

}  // namespace quelvar::app::locale
