/*
 * Answers questions about weathers from two sources: the folders on disk, and the JSON tables and
 * pool rows that callers pass in. A weather.ini goes from raw bytes through line-end normalization
 * and decoding to StrictIni, and a failure on the way yields the same fallback of id and default
 * type. read_weather_metadata joins these steps, and resolve_weather_type builds on it, adding the
 * row's own column. Nothing is cached, so each call that needs the disk reads it again. The Pure
 * checks need a Sol preset folder as well as a file of the variant.
 */
#include "services/content/weather.h"

#include <QChar>
#include <QString>
#include <QStringDecoder>

#include <map>
#include <set>
#include <system_error>

#include "core/values.h"
#include "platform/game_fs.h"
#include "services/content/targets.h"
#include "services/content/text.h"

namespace quelvar::content {

namespace {

namespace fs = std::filesystem;

std::string to_utf8(std::u32string_view text) {
    const QString q = QString::fromUcs4(text.data(), static_cast<qsizetype>(text.size()));
    const QByteArray bytes = q.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Unicode white space, so a no-break space is stripped and counts as indent too.
bool is_space(char32_t c) { return QChar::isSpace(c); }

std::u32string_view strip(std::u32string_view text) {
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    return text;
}

// weather.ini as the game's tools write it: sections in brackets (exact case), "key = value"
// or "key: value" (keys without regard to case), "#"/";" line comments, ";" after white
// space starting a comment, deeper-indented lines continuing a value. Strict: a key before
// any section, a repeated section, a repeated key in a section or an unreadable line fails the
// whole read. Values are taken literally: the game shows "100% Rain" as it is written.
class StrictIni {
public:
    static std::optional<StrictIni> parse(std::u32string_view text) {
        StrictIni ini;
        return ini.read(text) ? std::optional<StrictIni>(std::move(ini)) : std::nullopt;
    }

    // The value of `key` in `section`, or in the DEFAULT section, which every section inherits.
    std::optional<std::string> get(const std::string& section, std::string_view key) const {
        // The section itself must exist: a DEFAULT key does not answer for a section the file
        // lacks.
        const auto found = sections_.find(section);
        if (found == sections_.end()) return std::nullopt;
        const std::string wanted = values::to_lower(key);
        if (auto value = lookup(found->second, wanted)) return value;
        return lookup(defaults_, wanted);
    }

private:
    using Lines = std::vector<std::u32string>;
    using Section = std::map<std::string, Lines>;

    static constexpr std::string_view kDefaultSection = "DEFAULT";

    // Joins the lines of a value with LF and cuts white space at the end, so blank lines recorded
    // after a value vanish while those inside it stay: "Rain", "", "heavy", "" gives "Rain", an
    // empty line and "heavy".
    static std::optional<std::string> lookup(const Section& section, const std::string& key) {
        const auto it = section.find(key);
        if (it == section.end()) return std::nullopt;
        std::u32string joined;
        for (std::size_t i = 0; i < it->second.size(); ++i) {
            if (i > 0) joined.push_back(U'\n');
            joined += it->second[i];
        }
        while (!joined.empty() && is_space(joined.back())) joined.pop_back();
        return to_utf8(joined);
    }

    // One pass over the lines, with `current` and `option` naming the value that a continuation
    // would extend. Each line is tried as blank or comment, then continuation, then section
    // header, then key, and the order matters because a continuation may itself look like a header
    // or a key.
    bool read(std::u32string_view text) {
        Section* current = nullptr;
        std::string section_name;
        std::optional<std::string> option;  // the key that continuation lines extend
        // Indent of the last header or key line; a continuation must go deeper than this, not
        // deeper than the continuation before it.
        std::size_t indent_level = 0;
        std::set<std::string> sections_seen;
        // Pairs of section and key, so two sections may share a key. The pairs outlast the
        // section, so a DEFAULT section opened twice still cannot repeat a key.
        std::set<std::pair<std::string, std::string>> options_seen;

        std::size_t start = 0;
        // The bound includes text.size(), so an empty text or one ending in LF gives a last empty
        // line; substr accepts that position.
        while (start <= text.size()) {
            std::size_t end = text.find(U'\n', start);
            if (end == std::u32string_view::npos) end = text.size();
            const std::u32string_view line = text.substr(start, end - start);
            start = end + 1;

            const std::size_t comment = comment_start(line);
            const std::u32string_view content = strip(line.substr(0, comment));
            if (content.empty()) {
                // A blank line inside a value stays part of it; a comment line does not.
                if (comment == std::u32string_view::npos && current != nullptr && option) {
                    (*current)[*option].emplace_back();
                }
                continue;
            }
            std::size_t indent = 0;
            while (indent < line.size() && is_space(line[indent])) ++indent;
            // With "NAME=Rain" at indent 0, a next line "  [wet]" has indent 2 and is added to the
            // value instead of opening a section. indent_level stays as it is.
            if (current != nullptr && option && indent > indent_level) {
                (*current)[*option].emplace_back(content);
                continue;
            }
            indent_level = indent;
            const std::size_t close = content.rfind(U']');
            // At least one character must stand between the brackets. The last "]" closes the
            // name, so "[a]b]" is section "a]b", and text after it is ignored.
            if (content.front() == U'[' && close != std::u32string_view::npos && close >= 2) {
                section_name = to_utf8(content.substr(1, close - 1));
                if (section_name == kDefaultSection) {
                    current = &defaults_;
                } else {
                    if (!sections_seen.insert(section_name).second) return false;
                    current = &sections_[section_name];
                }
                // With no open key, an indented line right after the header is read as a key and
                // not as a continuation.
                option.reset();
                continue;
            }
            if (current == nullptr) return false;
            // The first "=" or ":" splits, so "NAME=Rain: heavy" keeps its colon in the value.
            const std::size_t delimiter = content.find_first_of(U"=:");
            if (delimiter == std::u32string_view::npos) return false;
            const std::u32string_view key = strip(content.substr(0, delimiter));
            if (key.empty()) return false;
            std::string key_name = values::to_lower(to_utf8(key));
            if (!options_seen.emplace(section_name, key_name).second) return false;
            (*current)[key_name] = Lines{std::u32string(strip(content.substr(delimiter + 1)))};
            // Moved only now, because the line above still needs key_name as the map key.
            option = std::move(key_name);
        }
        return true;
    }

    // Where a comment begins on the line, or npos.
    static std::size_t comment_start(std::u32string_view line) {
        const std::u32string_view stripped = strip(line);
        if (!stripped.empty() && (stripped.front() == U'#' || stripped.front() == U';')) return 0;
        // Within a line only ";" after white space counts: "Rain ;x" is cut at index 5, while
        // "Rain;x" and "Rain #2" stay whole.
        for (std::size_t i = line.find(U';'); i != std::u32string_view::npos; i = line.find(U';', i + 1)) {
            if (i == 0 || is_space(line[i - 1])) return i;
        }
        return std::u32string_view::npos;
    }

    std::map<std::string, Section> sections_;
    Section defaults_;
};

// The text of weather.ini: UTF-8 (a byte-order mark skipped, as every other reader of the
// game's files does), else code page 1251, in which older Russian mods are saved.
std::optional<std::u32string> decode_weather_ini(std::string_view bytes) {
    const std::string_view utf8 = strip_utf8_bom(bytes);
    // UTF-8 must be tried first: code page 1251 accepts nearly any bytes, whereas two adjacent
    // bytes of 0xC0 or above, as most Russian letters are in it, are never valid UTF-8.
    if (is_valid_utf8(utf8)) {
        const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
        return text.toStdU32String();
    }
    // Code page 1251 leaves byte 0x98 undefined; Qt's table maps it anyway, so such a file is
    // refused here as being in neither encoding.
    if (bytes.find('\x98') != std::string_view::npos) return std::nullopt;
    QStringDecoder decoder("windows-1251");
    if (!decoder.isValid()) return std::nullopt;
    const QString text = decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (decoder.hasError()) return std::nullopt;
    return text.toStdU32String();
}

// A missing key, a null and a table that is not an object give empty text; a code stored as a
// number is turned into text.
std::string json_text(const ordered_json& object, std::string_view key) {
    if (!object.is_object()) return {};
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return {};
    return it->is_string() ? it->get<std::string>() : values::to_text(*it);
}

// Must hold before a const table is indexed with the key, since nlohmann's operator[] is undefined
// for a missing key there.
bool has_key(const ordered_json& table, std::string_view key) { return table.is_object() && table.contains(key); }

bool has_pure_variant(const fs::path& ac_path, std::string_view folder) {
    if (!_has_pure_presets(ac_path)) return false;
    for (const std::string_view file : {"weather.lua", "manifest.ini"}) {
        const auto path = platform::resolve_path(ac_path, {"extension", "weather", folder, file});
        if (path && platform::is_regular_file(*path)) return true;
    }
    return false;
}

}  // namespace

bool _has_pure_presets(const fs::path& ac_path) {
    const auto weather_root = platform::resolve_path(ac_path, {"content", "weather"});
    if (!weather_root || !platform::is_directory(*weather_root)) return false;
    std::error_code ec;
    // The error_code overloads keep a directory that cannot be read from throwing; it counts as
    // holding no presets.
    fs::directory_iterator it(*weather_root, ec);
    if (ec) return false;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) return false;
        if (values::trim_lower(it->path().filename().string()).starts_with("sol_") &&
            platform::is_directory(it->path())) {
            return true;
        }
    }
    return false;
}

bool has_installed_pure_standard(const fs::path& ac_path) { return has_pure_variant(ac_path, "pure"); }

bool has_installed_pure_lcs(const fs::path& ac_path) { return has_pure_variant(ac_path, "Pure LCS"); }

bool has_installed_pure_weather(const fs::path& ac_path) {
    return has_installed_pure_standard(ac_path) || has_installed_pure_lcs(ac_path);
}

std::pair<std::string, std::string> read_weather_metadata(std::string_view weather_id, const fs::path& ac_path,
                                                          const ordered_json& virtual_base_weather,
                                                          const ordered_json& kunos_weather_types) {
    const std::string id(weather_id);
    // A virtual weather is answered from its table entry without touching the disk, and a field
    // the entry lacks comes back empty instead of as the fallback.
    if (has_key(virtual_base_weather, id)) {
        const auto& entry = virtual_base_weather[id];
        return {json_text(entry, "Name"), json_text(entry, "Weather_Type")};
    }
    const std::string default_type =
        has_key(kunos_weather_types, id) ? json_text(kunos_weather_types, id) : std::string(DEFAULT_WEATHER_TYPE);
    const std::pair<std::string, std::string> fallback{id, default_type};

    // An id that is not one plain folder name names no weather folder.
    const auto ini_path = platform::resolve_path(ac_path, {"content", "weather", id, "weather.ini"});
    if (!ini_path) return fallback;
    const auto bytes = read_file_bytes(*ini_path);
    if (!bytes) return fallback;
    // CR and LF are the same bytes in UTF-8 and in code page 1251.
    const auto text = decode_weather_ini(normalize_line_ends(*bytes));
    if (!text) return fallback;
    const auto ini = StrictIni::parse(*text);
    // Strict reading costs the whole file: with one repeated key, even a readable NAME is given up
    // for the id.
    if (!ini) return fallback;

    // Only a missing NAME gives the id; an empty one is kept. The type differs: blank text also
    // falls back to the default.
    std::string name = ini->get("LAUNCHER", "NAME").value_or(id);
    std::string type = values::trim(ini->get("__LAUNCHER_CM", "WEATHER_TYPE").value_or(default_type));
    if (type.empty()) type = default_type;
    return {std::move(name), std::move(type)};
}

std::string resolve_weather_type(const WhitelistRow& weather_row, const fs::path& ac_path,
                                 const ordered_json& virtual_base_weather, const ordered_json& kunos_weather_types) {
    if (!values::is_truthy(weather_row)) return std::string(DEFAULT_WEATHER_TYPE);
    const std::string id = row_text(weather_row, "ID");
    if (!id.empty()) {
        const std::string type = read_weather_metadata(id, ac_path, virtual_base_weather, kunos_weather_types).second;
        // A "15" from the metadata may be a real code or only the default, so the row's own column
        // gets its say: metadata "15" and column "17" give "17".
        if (!type.empty() && type != DEFAULT_WEATHER_TYPE) return type;
    }
    std::string column = row_text_trimmed(weather_row, "Weather_Type");
    return column.empty() ? std::string(DEFAULT_WEATHER_TYPE) : column;
}

bool is_kunos_weather(const WhitelistRow& weather_row, DlcLabels /*dlc_labels*/,
                      const ordered_json& kunos_weather_types) {
    if (!values::is_truthy(weather_row)) return false;
    return has_key(kunos_weather_types, row_text(weather_row, "ID")) || get_content_author(weather_row) == "Kunos";
}

std::string resolve_weather_controller(const WhitelistRow& /*weather_row*/, std::string_view weather_mode,
                                       DlcLabels /*dlc_labels*/, const ordered_json& /*kunos_weather_types*/) {
    return is_pure_weather_mode(weather_mode) ? "pureCtrl static" : "base";
}

std::optional<std::string> find_sol_weather_id_for_virtual_weather(const WhitelistRow& weather_row,
                                                                   const std::vector<WhitelistRow>* weather_pool) {
    const std::string type = row_text_trimmed(weather_row, "Weather_Type");
    // An empty type would match the first Sol row that has no type either.
    if (type.empty() || weather_pool == nullptr) return std::nullopt;
    for (const auto& candidate : *weather_pool) {
        std::string id = row_text_trimmed(candidate, "ID");
        if (!values::to_lower(id).starts_with("sol_")) continue;
        if (row_text_trimmed(candidate, "Weather_Type") == type) return id;
    }
    return std::nullopt;
}

std::string resolve_race_weather_name(const WhitelistRow& weather_row, const ordered_json& virtual_base_weather,
                                      bool use_sol_weather_name, const std::vector<WhitelistRow>* weather_pool) {
    if (!values::is_truthy(weather_row)) return "3_clear";
    const std::string id = row_text(weather_row, "ID");
    if (!has_key(virtual_base_weather, id)) return id;
    if (use_sol_weather_name) {
        // With no pool, or no Sol row of the same type, the stock name below is used.
        if (auto sol = find_sol_weather_id_for_virtual_weather(weather_row, weather_pool)) return *sol;
    }
    return json_text(virtual_base_weather[id], "Race_Weather_Name");
}

}  // namespace quelvar::content
