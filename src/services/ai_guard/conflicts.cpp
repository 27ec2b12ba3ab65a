/*
 * Finds the AI-changing mods and extension settings in force, and turns the settings off and back
 * on around a race. Detection and sanitizer share their steps: template and user text are parsed,
 * merged with the user's values on top, and reduced by active_rows to indexes of
 * CSP_AI_CONFLICT_KEYS. The sanitizer edits the user's lines through the parser's placements, puts
 * a backup or "created" note beside the file, then writes the new text. A restore needs that note
 * alone: its name gives the target, its suffix the way back. The notes live on disk, so a later
 * process can restore too.
 */
#include "services/ai_guard/conflicts.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <system_error>
#include <tuple>

#include <QRegularExpression>
#include <QString>

#include "core/atomic_file.h"
#include "core/ini.h"
#include "core/log/logger.h"
#include "core/values.h"
#include "platform/game_fs.h"
#include "services/ai_guard/guard_log.h"
#include "services/race_config/cfg_folder.h"

namespace quelvar::ai_guard {

namespace fs = std::filesystem;

namespace {

constexpr std::uintmax_t kMaxIniBytes = 16 * 1024 * 1024;
// What a "created" note holds when the sanitizer also made the extension folder.
constexpr std::string_view kMadeFolder = "folder";

std::string system_words(int err) { return std::strerror(err); }

// The text as the game's tools read it: invalid bytes become U+FFFD.
std::string as_utf8_text(std::string_view bytes) { return values::replace_invalid_utf8(bytes); }

// The value as the game takes it: up to the first white space or comment sign. Detection and
// sanitizer read a value through here alone, so "0;x" is off for both.
std::string effective_value(std::string_view raw) {
    const std::string trimmed = values::trim(raw);
    // With no such character find_first_of gives npos and substr keeps the whole text. "1 ; fast"
    // becomes "1", and a value that starts with a comment sign becomes empty.
    const std::size_t end = trimmed.find_first_of(" \t\r\n\f\v;#");
    return trimmed.substr(0, end);
}

// Everything except "0" and "false" (in any letter case) is on, so an empty value or "0.0" counts
// as on too.
bool counts_as_on(std::string_view raw) {
    const std::string value = values::to_lower(effective_value(raw));
    return value != "0" && value != "false";
}

// Template and user file are both parsed with this one dialect, so their sections and keys are
// split by the same rules and can be merged.
const ini::Dialect& reader_dialect() {
    static const ini::Dialect dialect{true, true, true, true};
    return dialect;
}

// The table spells its keys in upper case while parsed keys are compared in lower case: "REJOIN"
// is looked up as "rejoin". Section names are not folded and must match exactly.
std::string lower_key(std::string_view key) { return values::to_lower(key); }

struct Merged {
    std::map<std::string, std::map<std::string, std::string>> sections;  // user over template
};

// The document is empty when the text was refused, and error then says why. The placements tell on
// which lines each key stands; the sanitizer needs them, detection does not.
struct Parsed {
    std::optional<ini::Document> document;
    std::vector<ini::Placement> placements;
    std::string error;
};

Parsed parse_text(std::string_view text) {
    Parsed parsed;
    // The byte-order mark is taken off for the parser alone. The caller's text keeps it, and since
    // the mark holds no line break the line numbers in the placements fit that text as well.
    auto outcome = ini::parse_document(values::strip_utf8_bom(text), reader_dialect(), &parsed.placements);
    parsed.document = std::move(outcome.document);
    parsed.error = std::move(outcome.error);
    return parsed;
}

// Later calls win key by key, so the template must be merged before the user file. With ENABLED=1
// in the template and ENABLED=0 in the user file the result is 0; a key the user file lacks keeps
// the template's value.
void merge_into(Merged& merged, const ini::Document& document) {
    for (const auto& section : document.sections) {
        auto& target = merged.sections[section.name];
        for (const auto& [key, value] : section.entries) target[key] = value;
    }
}

// Which rows are on, as the game sees the two files together.
std::vector<std::size_t> active_rows(const Merged& merged) {
    // The main switch comes first: [BASIC] with ENABLED at exactly "0" makes all rows inactive,
    // whatever they say themselves. A missing section or key leaves the extension on.
    if (const auto basic = merged.sections.find("BASIC"); basic != merged.sections.end()) {
        const auto enabled = basic->second.find("enabled");
        if (effective_value(enabled == basic->second.end() ? "1" : enabled->second) == "0") return {};
    }
    // Indexes are collected instead of labels, because the sanitizer also needs the section and
    // key of each row. They come out in table order.
    std::vector<std::size_t> rows;
    for (std::size_t i = 0; i < CSP_AI_CONFLICT_KEYS.size(); ++i) {
        const auto& row = CSP_AI_CONFLICT_KEYS[i];
        const auto section = merged.sections.find(std::string(row.section));
        if (section == merged.sections.end()) continue;
        const auto value = section->second.find(lower_key(row.key));
        // A key missing from both files counts as "0", thus off. A key that is there with an empty
        // value is on.
        if (counts_as_on(value == section->second.end() ? "0" : value->second)) rows.push_back(i);
    }
    return rows;
}

// Three outcomes: text set means the file was read, error set means it could not be, and both
// empty means there is no regular file, which callers treat as normal.
struct ReadFile {
    std::optional<std::string> text;  // nothing: no regular file there
    std::string error;
};

ReadFile read_if_file(const fs::path& path) {
    if (!platform::is_regular_file(path)) return {};
    auto read = files::read_regular_file(path, kMaxIniBytes);
    if (!read.bytes) return {std::nullopt, read.error};
    return {as_utf8_text(*read.bytes), {}};
}

std::string join(const std::vector<std::string>& items, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += separator;
        out += items[i];
    }
    return out;
}

std::optional<fs::path> resolve_cfg_dir(const std::optional<std::string>& ac_docs_cfg_dir, const fs::path& ac_root) {
    // A given folder is taken without checking that it exists; the search runs when none, or an
    // empty one, is given.
    if (ac_docs_cfg_dir && !ac_docs_cfg_dir->empty()) return fs::path(*ac_docs_cfg_dir);
    return race_config::find_assetto_corsa_cfg_dir(std::nullopt, ac_root);
}

// Copies the file with its times and permissions, replacing an older copy.
std::string make_backup(const fs::path& source, const fs::path& backup) {
    // The raw bytes are copied, not the text repaired by as_utf8_text, so the restore gives back
    // the user's file byte for byte even where it held invalid UTF-8.
    auto read = files::read_file(source);
    if (!read.bytes) return read.error;
    if (auto written = files::write_file_synced(backup, *read.bytes); !written) return written.error;
    // The restore renames the backup over the user file, so whatever permissions and time the
    // backup carries become those of the restored file. The time is set last, after the content
    // has been written.
    std::error_code ec;
    const auto status = fs::status(source, ec);
    if (!ec) fs::permissions(backup, status.permissions(), fs::perm_options::replace, ec);
    if (!ec) {
        const auto time = fs::last_write_time(source, ec);
        if (!ec) fs::last_write_time(backup, time, ec);
    }
    if (ec) {
        fs::remove(backup, ec);
        return "cannot keep the times of " + source.string() + ": " + ec.message();
    }
    return {};
}

// The user file a backup or a "created" note stands for. The path may come from the marker,
// which anyone can edit: only a note beside an extension's new_behaviour.ini is honoured.
std::optional<fs::path> target_of(const fs::path& note) {
    const std::string name = note.string();
    // The suffix is cut off to get the target: "extension/new_behaviour.ini.quelvar_backup" stands
    // for "extension/new_behaviour.ini". A name with neither suffix gives nothing.
    for (const std::string_view suffix : {CSP_BACKUP_SUFFIX, CSP_CREATED_SUFFIX}) {
        if (!name.ends_with(suffix)) continue;
        fs::path target(name.substr(0, name.size() - suffix.size()));
        if (target.filename() != "new_behaviour.ini" || target.parent_path().filename() != "extension")
            return std::nullopt;
        return target;
    }
    return std::nullopt;
}

// Puts one backup back, or takes away a file the sanitizer created. Empty, or the error's words.
std::string put_back(const fs::path& note) {
    const auto target = target_of(note);
    if (!target) return "not a backup: " + note.string();
    if (note.string().ends_with(CSP_CREATED_SUFFIX)) {
        // Read before the note is removed below, since its content is the one record that the
        // sanitizer made the folder as well.
        const bool made_folder = files::read_file(note).bytes.value_or("") == kMadeFolder;
        std::error_code ec;
        // A target that is already gone is no error for fs::remove, so a note written just before
        // an interrupted save can still be cleared. If the removal fails, the note stays and a
        // later restore can try again.
        fs::remove(*target, ec);
        if (ec) return ec.message();
        fs::remove(note, ec);
        if (ec) return ec.message();
        // Only when empty: whatever else came to live there stays.
        if (made_folder) fs::remove(note.parent_path(), ec);
        return {};
    }
    // The backup becomes the user file by a rename, so success also uses it up and a second
    // restore finds nothing left to do.
    if (const int err = files::rename_replacing(note, *target); err != 0) return system_words(err);
    return {};
}

bool is_note_file(const fs::path& path) { return platform::is_regular_file(path); }

}  // namespace

fs::path csp_template_path(const fs::path& ac_root) { return ac_root / "extension" / "config" / "new_behaviour.ini"; }

fs::path csp_user_path(const fs::path& cfg_dir) { return cfg_dir / "extension" / "new_behaviour.ini"; }

std::vector<std::string> detect_conflicting_ai_mods(const fs::path& ac_root, const RegistryPaths& registry) {
    if (ac_root.empty() || !platform::is_directory(ac_root)) return {};
    const fs::path lua_dir = ac_root / "apps" / "lua";
    if (!platform::is_directory(lua_dir)) return {};

    const CombinedRegistry combined = load_combined_registry(registry);
    std::set<std::string> lookup;
    // Names from the registries replace the built-in list, they do not add to it. The built-in
    // names serve when no conflicting entry is registered.
    if (combined.conflicting.is_object() && !combined.conflicting.empty()) {
        for (const auto& item : combined.conflicting.items()) lookup.insert(values::to_lower(item.key()));
    } else {
        for (const auto name : KNOWN_CONFLICTING_AI_MODS) lookup.insert(values::to_lower(name));
    }
    // Taken out last, so a mod listed as safe is left alone even when it is also called
    // conflicting or stands in the built-in list.
    for (const auto& name : combined.safe) lookup.erase(values::to_lower(name));

    std::vector<std::string> found;
    std::error_code ec;
    fs::directory_iterator it(lua_dir, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (is_quelvar_mod(name)) continue;
        std::error_code type_ec;
        // Names are compared in lower case, but the name as on disk is what gets returned, because
        // the isolation builds its paths from it.
        if (!it->is_directory(type_ec) || !lookup.contains(values::to_lower(name))) continue;
        std::error_code list_ec;
        // A folder counts as installed when it directly holds a manifest, a Lua script or a file
        // with the disabled suffix; an empty leftover folder does not. Disabled files count so
        // that a mod still switched off from an earlier run is reported and recorded again.
        bool installed = false;
        for (fs::directory_iterator inner(it->path(), list_ec); !list_ec && inner != fs::directory_iterator();
             inner.increment(list_ec)) {
            const std::string entry = inner->path().filename().string();
            const std::string lower = values::to_lower(entry);
            if (lower == MANIFEST_NAME || lower.ends_with(".lua") || entry.ends_with(DISABLED_SUFFIX)) {
                installed = true;
                break;
            }
        }
        if (list_ec && !installed) continue;
        if (installed) found.push_back(name);
    }
    // An error ends the listing early, but the mods found up to then are still returned.
    if (ec) log_warning("[AI MOD ISOLATOR WARNING] Error scanning " + lua_dir.string() + ": " + ec.message());
    return found;
}

CspReading read_csp_conflicts(const std::optional<std::string>& template_text,
                              const std::optional<std::string>& user_text) {
    Merged merged;
    // The order matters: the template goes in first so that the user's values overwrite it. A text
    // that is not given is passed over, while one that cannot be parsed ends the reading with its
    // error and no labels.
    for (const auto* text : {&template_text, &user_text}) {
        if (!*text) continue;
        Parsed parsed = parse_text(**text);
        if (!parsed.document) return {{}, parsed.error};
        merge_into(merged, *parsed.document);
    }
    CspReading reading;
    for (const std::size_t row : active_rows(merged))
        reading.active_labels.emplace_back(CSP_AI_CONFLICT_KEYS[row].label);
    return reading;
}

std::vector<std::string> detect_csp_ai_conflicts(const fs::path& ac_root,
                                                 const std::optional<std::string>& ac_docs_cfg_dir) {
    const auto cfg_dir = resolve_cfg_dir(ac_docs_cfg_dir, ac_root);
    std::optional<std::string> template_text;
    std::optional<std::string> user_text;
    // The flag says whether there is a folder to look in at all; without it the path is not used.
    // Entries pair up by index with the targets below.
    const std::pair<bool, fs::path> sources[] = {
        {!ac_root.empty(), csp_template_path(ac_root)},
        {cfg_dir.has_value(), cfg_dir ? csp_user_path(*cfg_dir) : fs::path()},
    };
    std::optional<std::string>* targets[] = {&template_text, &user_text};
    for (std::size_t i = 0; i < 2; ++i) {
        if (!sources[i].first) continue;
        ReadFile read = read_if_file(sources[i].second);
        // One unreadable file makes the whole answer empty. Judging by the other file alone could
        // report a setting the user has switched off, or miss one that is on.
        if (!read.error.empty()) {
            log_warning("[AI MOD ISOLATOR WARNING] Error reading new_behaviour.ini: " + read.error);
            return {};
        }
        *targets[i] = std::move(read.text);
    }
    if (!template_text && !user_text) return {};
    CspReading reading = read_csp_conflicts(template_text, user_text);
    if (!reading.error.empty()) {
        log_warning("[AI MOD ISOLATOR WARNING] Error reading new_behaviour.ini: " + reading.error);
        return {};
    }
    return reading.active_labels;
}

SanitizeOutcome sanitize_csp_ai_config(const std::optional<std::string>& ac_docs_cfg_dir, const fs::path& ac_root) {
    // Unlike detection, this does not search for a folder: without an existing one it does nothing
    // and reports no error. Callers that may lack the folder have to resolve it first, as the
    // isolation does.
    if (!ac_docs_cfg_dir || ac_docs_cfg_dir->empty() || !platform::is_directory(*ac_docs_cfg_dir)) return {};
    const fs::path cfg_dir(*ac_docs_cfg_dir);
    const fs::path user_path = csp_user_path(cfg_dir);
    const fs::path backup_path = user_path.string() + std::string(CSP_BACKUP_SUFFIX);
    const fs::path created_path = user_path.string() + std::string(CSP_CREATED_SUFFIX);

    std::optional<std::string> template_text;
    if (!ac_root.empty()) {
        ReadFile read = read_if_file(csp_template_path(ac_root));
        if (!read.error.empty()) {
            log_warning("[CSP SANITIZER] Could not read " + csp_template_path(ac_root).string() + ": " + read.error);
            return {};
        }
        template_text = std::move(read.text);
    }
    const bool user_exists = platform::path_exists(user_path);
    // Something other than a regular file under that name is left as it is, with an empty outcome
    // and no error.
    if (user_exists && !platform::is_regular_file(user_path)) return {};
    std::optional<std::string> user_text;
    if (user_exists) {
        ReadFile read = read_if_file(user_path);
        if (!read.text) {
            log_warning("[CSP SANITIZER] Could not read " + user_path.string() + ": " + read.error);
            return {};
        }
        user_text = std::move(read.text);
    }
    // With neither file there can be no active setting. A template alone is enough to go on: the
    // user file is then created with the overrides.
    if (!user_text && !template_text) return {};

    // Decide with the very reading detection uses, so that whatever it reports is switched off.
    Merged merged;
    Parsed user_parsed;
    for (const auto* text : {&template_text, &user_text}) {
        if (!*text) continue;
        Parsed parsed = parse_text(**text);
        if (!parsed.document) {
            log_warning("[CSP SANITIZER] Could not read " +
                        (text == &user_text ? user_path : csp_template_path(ac_root)).string() + ": " + parsed.error);
            return {};
        }
        merge_into(merged, *parsed.document);
        // Only the user file's placements are kept, as the template's would point at lines of
        // another file. Without a user file they stay empty, and every row below ends up in a new
        // section.
        if (text == &user_text) user_parsed = std::move(parsed);
    }
    const std::vector<std::size_t> rows = active_rows(merged);
    // Nothing to switch off means no backup and no write, so the user file keeps its line ends and
    // times.
    if (rows.empty()) return {};

    std::vector<ini::Line> lines = user_text ? ini::split_lines(*user_text) : std::vector<ini::Line>{};
    std::vector<bool> changed(lines.size(), false);
    // Each label with where its line stands, so that they are told in file order.
    std::vector<std::pair<std::pair<std::size_t, std::size_t>, std::string>> placed_labels;
    // One past the last line index, so labels of newly made sections sort behind those of existing
    // lines.
    const std::size_t kAtTheEnd = lines.size();
    // Lines to add after a given line (the end of a section), or at the end of the file.
    std::map<std::size_t, std::vector<std::string>> added_after;
    std::map<std::string, std::vector<std::string>> new_sections;
    // The map would give the sections in alphabetical order; this list keeps the order in which
    // they were first needed.
    std::vector<std::string> new_section_order;

    for (const std::size_t row_index : rows) {
        const auto& row = CSP_AI_CONFLICT_KEYS[row_index];
        const std::string key = lower_key(row.key);
        bool handled = false;
        std::optional<std::size_t> section_end;
        // The loop does not stop at the first hit: a key that stands several times in its section
        // is set to 0 on each matching line, with one label per line. Meanwhile section_end moves
        // to the furthest line of the section, which is where a missing key will be added.
        for (const auto& place : user_parsed.placements) {
            if (place.section != row.section) continue;
            section_end = std::max(section_end.value_or(0), place.last_line);
            if (place.key != key) continue;
            // The key's own line: the value is replaced, spacing and comment kept.
            const QRegularExpression pattern(
                QStringLiteral("^(\\s*") +
                    QRegularExpression::escape(QString::fromUtf8(row.key.data(), qsizetype(row.key.size()))) +
                    QStringLiteral("\\s*[=:]\\s*)([^\\s;#]*)(.*)$"),
                QRegularExpression::CaseInsensitiveOption);
            std::string& text = lines[place.first_line].text;
            const auto match = pattern.match(QString::fromStdString(text));
            // A line that does not have the form of key, sign and value is left untouched. If no
            // line matched, the key is added after the section's last placement instead.
            if (!match.hasMatch()) continue;
            // Group 1 is everything up to the value, group 3 everything after it. "Enabled = 1 ;
            // mine" splits into "Enabled = ", "1" and " ; mine", and becomes "Enabled = 0 ; mine".
            text = match.captured(1).toStdString() + "0" + match.captured(3).toStdString();
            changed[place.first_line] = true;
            placed_labels.push_back({{place.first_line, 0}, std::string(row.label)});
            handled = true;
        }
        if (handled) continue;
        // On only through the template: the user file says otherwise from now on.
        const std::string line = std::string(row.key) + "=0";
        if (section_end) {
            added_after[*section_end].push_back(line);
            placed_labels.push_back({{*section_end, added_after[*section_end].size()}, std::string(row.label)});
        } else {
            const std::string section(row.section);
            if (!new_sections.contains(section)) new_section_order.push_back(section);
            new_sections[section].push_back(line);
            placed_labels.push_back({{kAtTheEnd, placed_labels.size()}, std::string(row.label)});
        }
    }
    std::stable_sort(placed_labels.begin(), placed_labels.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> labels;
    for (auto& [where, label] : placed_labels) labels.push_back(std::move(label));

    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        out += lines[i].text;
        // A last line without a line end keeps it that way unless it was changed or something
        // follows it. All other lines get CR LF, also those that ended in a bare LF.
        if (!lines[i].ending.empty() || changed[i] || added_after.contains(i) || i + 1 < lines.size() ||
            !new_sections.empty())
            out += "\r\n";
        if (const auto extra = added_after.find(i); extra != added_after.end()) {
            for (const auto& line : extra->second) out += line + "\r\n";
        }
    }
    // With no user file this is the entire output, for example "[CUSTOM_AI]", then "ENABLED=0".
    // The remaining settings still come from the template.
    for (const auto& section : new_section_order) {
        out += "[" + section + "]\r\n";
        for (const auto& line : new_sections[section]) out += line + "\r\n";
    }

    // The note must be on disk before the user file changes. If it cannot be written the function
    // stops here, with the user file as it was.
    if (user_text) {
        if (std::string error = make_backup(user_path, backup_path); !error.empty()) {
            log_error("[CSP SANITIZER] Failed to create backup " + backup_path.string() + ": " + error);
            return {{}, std::nullopt, error};
        }
    } else {
        std::error_code ec;
        // Has to be asked before create_directories, after which the folder is there in either
        // case. The answer goes into the note, so that the restore knows whether to remove the
        // folder too.
        const bool made_folder = !platform::path_exists(user_path.parent_path());
        fs::create_directories(user_path.parent_path(), ec);
        // A failure to make the folder is turned into a failed write, so both cases share the
        // error path below.
        files::WriteOutcome noted =
            ec ? files::WriteOutcome{false, ec.message()}
               : files::write_file_synced(created_path, made_folder ? kMadeFolder : std::string_view{});
        if (!noted) {
            log_error("[CSP SANITIZER] Failed to create backup " + created_path.string() + ": " + noted.error);
            return {{}, std::nullopt, noted.error};
        }
    }
    const fs::path note = user_text ? backup_path : created_path;

    if (auto written = files::write_file_atomic(user_path, out); !written) {
        std::error_code ec;
        fs::remove(files::temp_path_for(user_path), ec);
        // The writer never replaces the file unless the whole new text is in place, so the
        // user file is still the one that was backed up: only the backup has to go.
        if (user_text) {
            fs::remove(note, ec);
        } else {
            // Clears the note, and the folder if it was made here. The user file itself does not
            // exist yet, which put_back accepts.
            std::ignore = put_back(note);
        }
        log_error("[CSP SANITIZER] Failed writing sanitized INI: " + written.error);
        return {{}, std::nullopt, written.error};
    }
    log_info("[CSP SANITIZER] Temporarily disabled " + std::to_string(labels.size()) +
             " conflicting CSP setting(s): " + join(labels, ", "));
    // The labels are moved out here, after the log line above has used them.
    return {std::move(labels), note, {}};
}

bool restore_csp_ai_config(const std::optional<fs::path>& backup_path,
                           const std::optional<std::string>& ac_docs_cfg_dir, const fs::path& ac_root) {
    const std::vector<fs::path> folders = race_config::get_assetto_corsa_cfg_candidates(ac_docs_cfg_dir, ac_root);
    // A path from the marker, which anyone can edit, is taken only where the sanitizer itself
    // puts its notes: beside the extension settings of a configuration folder of this game.
    const auto is_own_note = [&folders](const fs::path& path) {
        // Both sides are compared in normal form, so "cfg/./extension" and "cfg/extension" are the
        // same. This works on the text of the path and does not resolve links.
        const fs::path given = path.lexically_normal();
        return std::any_of(folders.begin(), folders.end(), [&given](const fs::path& folder) {
            const std::string user_path = csp_user_path(folder).lexically_normal().string();
            return given == fs::path(user_path + std::string(CSP_BACKUP_SUFFIX)) ||
                   given == fs::path(user_path + std::string(CSP_CREATED_SUFFIX));
        });
    };
    // A refused path is not the end: like a missing note or a failed restore, it leads on to the
    // sweep below. Only a successful restore returns early.
    if (backup_path && !backup_path->empty() && !is_own_note(*backup_path)) {
        log_warning("[CSP SANITIZER] Ignoring a backup path outside the game's configuration folder: " +
                    backup_path->string());
    } else if (backup_path && !backup_path->empty() && is_note_file(*backup_path)) {
        if (std::string error = put_back(*backup_path); error.empty()) {
            log_info("[CSP SANITIZER] Restored original CSP settings from " + backup_path->string());
            return true;
        } else {
            log_error("[CSP SANITIZER] Error restoring backup " + backup_path->string() + ": " + error);
        }
    }
    bool restored = false;
    // Goes through all candidate folders and both kinds of note. A failure is logged and the rest
    // are still tried; one file put back is enough for true.
    for (const auto& folder : folders) {
        const fs::path user_path = csp_user_path(folder);
        for (const std::string_view suffix : {CSP_BACKUP_SUFFIX, CSP_CREATED_SUFFIX}) {
            const fs::path note = user_path.string() + std::string(suffix);
            if (!is_note_file(note)) continue;
            if (std::string error = put_back(note); error.empty()) {
                log_info("[CSP SANITIZER] Sweep-restored CSP settings from " + note.string());
                restored = true;
            } else {
                log_error("[CSP SANITIZER] Failed sweep restore for " + note.string() + ": " + error);
            }
        }
    }
    return restored;
}

}  // namespace quelvar::ai_guard
