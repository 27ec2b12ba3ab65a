/*
 * Disables conflicting mods before a race by renaming their files, and undoes it afterwards.
 * Isolation detects, sanitizes the settings, renames, then writes a JSON marker listing what was
 * done; a failed file step rolls the batch back. Restore works through the marker first, then
 * sweeps the game's lua folder, so leftovers are found without a marker too. One process-wide
 * mutex keeps the two apart, and a random generation id in the marker lets a restore recognise its
 * own isolation. While a launch is in progress, restores that do not own the marker are held back.
 */
#include "services/ai_guard/isolation.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <set>
#include <stdexcept>
#include <system_error>
#include <tuple>

#include <QUuid>
#include <nlohmann/json.hpp>

#include "config/config.h"
#include "core/atomic_file.h"
#include "core/log/logger.h"
#include "core/values.h"
#include "platform/game_fs.h"
#include "services/ai_guard/conflicts.h"
#include "services/ai_guard/guard_log.h"
#include "services/race_config/cfg_folder.h"

namespace quelvar::ai_guard {

namespace fs = std::filesystem;

namespace {

constexpr std::uintmax_t kMaxMarkerBytes = 4 * 1024 * 1024;
// How long a restore waits for the mutex before it gives up. Isolation has no such limit and waits
// until the mutex is free.
constexpr std::chrono::seconds kRestoreLockWait{10};

// One isolation or restore at a time in the process: the launching thread, the main thread,
// the exit watcher and the exit handler all come through here.
// Never destroyed: the restore registered for process exit may run after static objects are gone.
std::timed_mutex& isolation_mutex() {
    static auto* mutex = new std::timed_mutex;
    return *mutex;
}

// Counts the LaunchInProgress objects alive. A count and not a flag, so that of two overlapping
// launches the first to end does not clear the mark of the other. Not destroyed either, as the
// restore at process exit reads it.
std::atomic<int>& launches() {
    static auto* count = new std::atomic<int>(0);
    return *count;
}

// A file step that failed: what starts the rollback.
struct FileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string join(const std::vector<std::string>& items) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += ", ";
        out += items[i];
    }
    return out;
}

std::string rename_error(const fs::path& from, const fs::path& to, int err) {
    return "cannot rename " + from.string() + " to " + to.string() + ": " + std::strerror(err);
}

// Forgiving on purpose: a missing member, a null or another type all give an empty string, so a
// marker edited by hand cannot raise a JSON type error here.
std::string text_member(const ordered_json& object, const char* name) {
    if (!object.is_object()) return {};
    const auto it = object.find(name);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A named object, so that the choice between it and array_member in the restore loop binds by
// reference instead of copying the records.
const ordered_json kNoRecords = ordered_json::array();

const ordered_json& array_member(const ordered_json& object, const char* name) {
    // Static because a reference to it is returned and must outlive the call.
    static const ordered_json empty = ordered_json::array();
    if (!object.is_object()) return empty;
    const auto it = object.find(name);
    return it != object.end() && it->is_array() ? *it : empty;
}

// Seconds since the Unix epoch with a fraction. They are written into each record for information;
// the restore does not read them.
double now_seconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// A pair the restore may rename: the disabled file right inside one app folder of the game's
// lua folder, named as the original plus the suffix. A marker is a file anyone may edit; it
// must not be a way to rename files elsewhere.
std::optional<std::pair<fs::path, fs::path>> restorable_pair(const fs::path& lua_dir, const std::string& original,
                                                             const std::string& disabled) {
    if (original.empty() || disabled.empty() || lua_dir.empty()) return std::nullopt;
    // Normal form first, so that ".." parts cannot hide where a path leads: "lua/Verve/../../x"
    // becomes "x" and fails the folder test below. This function looks at the text of the paths
    // alone; the caller checks the disk for links.
    const fs::path from = fs::path(disabled).lexically_normal();
    const fs::path to = fs::path(original).lexically_normal();
    const fs::path mod_dir = from.parent_path();
    // Both files must share a folder, and that folder must lie directly in the lua folder:
    // "apps/lua/Verve/a.lua" passes, "apps/lua/Verve/sub/a.lua" does not.
    if (mod_dir != to.parent_path() || mod_dir.parent_path() != lua_dir.lexically_normal()) return std::nullopt;
    const std::string mod = mod_dir.filename().string();
    const std::string name = to.filename().string();
    if (!platform::is_plain_component(mod) || is_quelvar_mod(mod) || !platform::is_plain_component(name))
        return std::nullopt;
    // The disabled name has to be exactly the original plus the suffix, so a pair cannot turn one
    // file into another of a different name.
    if (from.filename().string() != name + std::string(DISABLED_SUFFIX)) return std::nullopt;
    return std::pair{from, to};
}

// A folder the restore may go into: a real one, not a link to somewhere outside the game.
bool is_real_directory(const fs::path& path) {
    std::error_code ec;
    // symlink_status looks at the entry itself, where status would follow a link and report its
    // target. A path that is missing or cannot be read gives another type and so counts as not
    // real.
    return fs::symlink_status(path, ec).type() == fs::file_type::directory;
}

bool is_link(const fs::path& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() == fs::file_type::symlink;
}

// Three states: not present, present with a document, and present with an error. The last matters,
// because a marker that cannot be read still blocks a restore that names a generation.
struct Marker {
    bool present = false;
    std::optional<ordered_json> document;  // nothing: present but unreadable
    std::string error;
};

Marker read_marker(const fs::path& path) {
    Marker marker;
    if (!platform::is_regular_file(path)) return marker;
    marker.present = true;
    auto read = files::read_regular_file(path, kMaxMarkerBytes);
    if (!read.bytes) {
        marker.error = read.error;
        return marker;
    }
    auto parsed = values::parse_json_text(*read.bytes, values::Bom::Allow);
    // Valid JSON that is not an object is refused as well, so a document, once set, can be
    // searched by member name.
    if (!parsed || !parsed->is_object()) {
        marker.error = "not a JSON object";
        return marker;
    }
    marker.document = std::move(parsed);
    return marker;
}

void rename_back_all(const std::vector<std::pair<fs::path, fs::path>>& renamed) {
    // Undone in reverse, last rename first. A file that is no longer there is skipped, an original
    // name taken in the meantime is not overwritten, and a failure is logged without stopping the
    // rest.
    for (auto it = renamed.rbegin(); it != renamed.rend(); ++it) {
        const auto& [original, disabled] = *it;
        if (!platform::is_regular_file(disabled)) continue;
        if (const int err = files::rename_no_replace(disabled, original); err != 0)
            log_error("[AI MOD ISOLATOR ERROR] Failed to rollback " + disabled.string() + ": " +
                      rename_error(disabled, original, err));
    }
}

}  // namespace

GuardContext guard_context(const config::Config& config) {
    return {config.AC_PATH, get_marker_file_path(config), default_registry_paths(config)};
}

fs::path get_marker_file_path(const config::Config& config) { return config.USER_DATA_DIR / MARKER_FILENAME; }

// The count goes up for as long as the object lives, so a launch is unmarked on every way out of
// its scope, exceptions included.
LaunchInProgress::LaunchInProgress() { ++launches(); }
LaunchInProgress::~LaunchInProgress() { --launches(); }
bool launch_in_progress() { return launches().load() > 0; }

IsolationResult isolate_conflicting_ai_mods(const fs::path& ac_root, const std::optional<std::string>& ac_docs_cfg_dir,
                                            const GuardContext& context) {
    if (ac_root.empty() || !platform::is_directory(ac_root)) return {};
    // Taken before detection, so that a restore cannot change the files between looking and
    // renaming.
    std::lock_guard<std::timed_mutex> lock(isolation_mutex());

    std::vector<std::string> conflicting_folders = detect_conflicting_ai_mods(ac_root, context.registry);
    std::vector<std::string> csp_conflicts = detect_csp_ai_conflicts(ac_root, ac_docs_cfg_dir);
    if (conflicting_folders.empty() && csp_conflicts.empty()) return {};

    const fs::path lua_dir = ac_root / "apps" / "lua";
    std::vector<std::pair<fs::path, fs::path>> renamed_in_batch;
    ordered_json isolated_records = ordered_json::array();
    std::optional<fs::path> csp_backup_path;
    std::optional<fs::path> resolved_cfg_dir;
    // The same rule detection uses to pick the folder. It is needed again here because the
    // sanitizer does nothing without a folder, and the rollback must be given the same one.
    if (ac_docs_cfg_dir && !ac_docs_cfg_dir->empty()) {
        resolved_cfg_dir = fs::path(*ac_docs_cfg_dir);
    } else {
        resolved_cfg_dir = race_config::find_assetto_corsa_cfg_dir(std::nullopt, ac_root);
    }
    // A fresh id for this isolation. It goes into the marker and back to the caller, who can hand
    // it to the restore so that only this isolation is undone.
    const std::string generation = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();

    try {
        if (!csp_conflicts.empty() && resolved_cfg_dir && !resolved_cfg_dir->empty()) {
            SanitizeOutcome sanitized = sanitize_csp_ai_config(resolved_cfg_dir->string(), ac_root);
            // The sanitizer reports errors as text; thrown as FileError they take the same
            // rollback path as a failed rename.
            if (!sanitized.error.empty()) throw FileError(sanitized.error);
            // May be empty without an error, when the sanitizer found nothing to change. The
            // rollback then leaves the settings alone.
            csp_backup_path = sanitized.backup_path;
        }

        for (const std::string& folder : conflicting_folders) {
            const fs::path mod_dir = lua_dir / folder;
            if (!platform::is_directory(mod_dir)) continue;
            const fs::path manifest = mod_dir / MANIFEST_NAME;

            std::vector<std::string> all_root_lua;
            std::optional<std::string> target_lua_name;
            std::error_code ec;
            // Looks at files directly in the mod's folder, not below it. The main script is the
            // one named after the folder in any letter case, such as "verve.lua" in "Verve".
            for (fs::directory_iterator it(mod_dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
                std::error_code type_ec;
                if (!it->is_regular_file(type_ec)) continue;
                const std::string name = it->path().filename().string();
                if (!values::to_lower(name).ends_with(".lua")) continue;
                all_root_lua.push_back(name);
                if (values::to_lower(fs::path(name).stem().string()) == values::to_lower(folder))
                    target_lua_name = name;
            }
            // A partial listing could miss the main script, so a listing error undoes the batch
            // instead of going on with what was seen.
            if (ec) throw FileError("cannot list " + mod_dir.string() + ": " + ec.message());

            std::vector<std::pair<fs::path, fs::path>> files_to_process;
            const auto disabled_of = [](const fs::path& path) {
                return fs::path(path.string() + std::string(DISABLED_SUFFIX));
            };
            if (platform::is_regular_file(manifest))
                files_to_process.emplace_back(manifest, mod_dir / DISABLED_MANIFEST_NAME);
            // With a main script, that file and the manifest are enough and the other scripts keep
            // their names. All root scripts are renamed only when none carries the folder's name.
            if (target_lua_name) {
                const fs::path script = mod_dir / *target_lua_name;
                if (platform::is_regular_file(script)) files_to_process.emplace_back(script, disabled_of(script));
            } else if (!all_root_lua.empty()) {
                log_info("[AI MOD ISOLATOR] Mod '" + folder + "' has non-standard layout (no " + folder +
                         ".lua); isolating all " + std::to_string(all_root_lua.size()) + " root Lua file(s).");
                for (const auto& name : all_root_lua) {
                    const fs::path script = mod_dir / name;
                    if (platform::is_regular_file(script)) files_to_process.emplace_back(script, disabled_of(script));
                }
            }

            ordered_json record_renamed_files = ordered_json::array();
            for (const auto& [original, disabled] : files_to_process) {
                // Never over a file that already has the disabled name: that file is the only
                // copy of something, and the restore would not know which one to put back.
                if (const int err = files::rename_no_replace(original, disabled); err != 0)
                    throw FileError(rename_error(original, disabled, err));
                // Noted after the rename has succeeded, so the rollback covers exactly the files
                // that were moved, including those of mods handled earlier in the loop.
                renamed_in_batch.emplace_back(original, disabled);
                record_renamed_files.push_back({{"original", original.string()}, {"disabled", disabled.string()}});
            }
            // These files go into the marker but not into renamed_in_batch: the restore will bring
            // them back, while a rollback leaves them as this call found them.
            if (files_to_process.empty()) {
                // Left disabled by an earlier isolation that was never undone: listed again.
                for (fs::directory_iterator it(mod_dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
                    const std::string path = it->path().string();
                    if (!path.ends_with(DISABLED_SUFFIX)) continue;
                    record_renamed_files.push_back(
                        {{"original", path.substr(0, path.size() - DISABLED_SUFFIX.size())}, {"disabled", path}});
                }
                if (ec) throw FileError("cannot list " + mod_dir.string() + ": " + ec.message());
            }
            // A folder with nothing renamed and nothing left disabled gets no record, so it is not
            // counted as isolated later.
            if (!record_renamed_files.empty()) {
                isolated_records.push_back({{"mod_name", folder},
                                            {"renamed_files", std::move(record_renamed_files)},
                                            {"timestamp", now_seconds()}});
            }
        }

        // Written last, when the full list is known. If the process ends before this point, the
        // restore's sweeps can still find the renamed files and the settings note by their
        // suffixes.
        if (!isolated_records.empty() || csp_backup_path) {
            std::error_code ec;
            fs::create_directories(context.marker_path.parent_path(), ec);
            if (ec)
                throw FileError("cannot create " + context.marker_path.parent_path().string() + ": " + ec.message());
            ordered_json marker = ordered_json::object();
            marker["version"] = MARKER_VERSION;
            marker["generation"] = generation;
            marker["ac_root"] = ac_root.string();
            // Null when the settings were not changed; text_member reads that back as an empty
            // path.
            marker["csp_backup_path"] =
                csp_backup_path ? ordered_json(csp_backup_path->string()) : ordered_json(nullptr);
            marker["disabled_records"] = isolated_records;
            // Output is plain ASCII, and invalid UTF-8 in a path is replaced. The strict handler
            // would throw a JSON exception instead, which the FileError handler below does not
            // catch.
            const std::string text = marker.dump(2, ' ', true, nlohmann::json::error_handler_t::replace);
            if (auto written = files::write_file_atomic(context.marker_path, text); !written)
                throw FileError(written.error);
        }
    } catch (const FileError& error) {
        log_warning(std::string("[AI MOD ISOLATOR WARNING] Could not isolate conflicts due to file error: ") +
                    error.what() + ". Executing all-or-nothing rollback.");
        // Called directly instead of through restore_conflicting_ai_mods, which would try to lock
        // the mutex this thread already holds.
        rename_back_all(renamed_in_batch);
        if (csp_backup_path) {
            const std::optional<std::string> cfg_dir =
                resolved_cfg_dir ? std::optional<std::string>(resolved_cfg_dir->string()) : std::nullopt;
            if (!restore_csp_ai_config(csp_backup_path, cfg_dir, ac_root))
                log_error("[AI MOD ISOLATOR ERROR] Failed to rollback CSP config: the backup " +
                          csp_backup_path->string() + " was not put back");
        }
        std::error_code ec;
        // With the batch undone, no marker should claim that something is isolated. Files left
        // disabled by earlier runs can still be found by the sweep.
        if (platform::path_exists(context.marker_path)) fs::remove(context.marker_path, ec);
        // The detected names are still handed back next to the error, so the caller can tell what
        // remains active. The empty generation says that no marker belongs to this call.
        return IsolationResult({}, conflicting_folders, csp_conflicts, false, std::string(error.what()), {});
    }

    std::vector<std::string> isolated_names;
    // Taken from the records and not from the detected folders, because a folder without anything
    // to disable has no record.
    for (const auto& record : isolated_records) isolated_names.push_back(record["mod_name"].get<std::string>());
    if (!isolated_names.empty())
        log_info("[AI MOD ISOLATOR] Temporarily disabled " + std::to_string(isolated_names.size()) +
                 " conflicting AI mod(s): " + join(isolated_names));
    // Same condition as for writing the marker above; the two must stay in step, or a caller would
    // get a generation no marker carries.
    const bool marker_written = !isolated_records.empty() || csp_backup_path;
    return IsolationResult(std::move(isolated_names), std::move(conflicting_folders), std::move(csp_conflicts),
                           csp_backup_path.has_value(), std::nullopt, marker_written ? generation : std::string());
}

std::vector<std::string> restore_conflicting_ai_mods(const fs::path& ac_root,
                                                     const std::optional<std::string>& ac_docs_cfg_dir,
                                                     const GuardContext& context,
                                                     const std::optional<std::string>& generation) {
    // The restore at process exit must not hang the exit behind a thread that was stopped
    // halfway through its own step: past the wait, it gives up and the next start sweeps.
    std::unique_lock<std::timed_mutex> lock(isolation_mutex(), kRestoreLockWait);
    if (!lock.owns_lock()) {
        log_warning("[AI MOD ISOLATOR WARNING] Restore skipped: another isolation or restore did not finish in time");
        return {};
    }
    const fs::path& marker_path = context.marker_path;
    Marker marker = read_marker(marker_path);

    const std::string marker_generation = marker.document ? text_member(*marker.document, "generation") : std::string();
    // True only for a readable marker with the very id the caller passed. Without an id, or with
    // an unreadable marker, nothing is owned.
    const bool own = generation && marker.document && marker_generation == *generation;
    // A restore that does not own the marker could undo the isolation of the launch now under way,
    // so it backs off. The owner may go on, for instance when its launch has failed.
    if (launch_in_progress() && !own) {
        log_info("[AI MOD ISOLATOR] Restore skipped: a launch is in progress");
        return {};
    }
    // For a caller with id A: marker A goes on, marker B or an unreadable one stops here, and no
    // marker at all goes on to the sweeps. A caller without an id accepts any marker.
    if (generation && marker.present && !own) {
        log_info("[AI MOD ISOLATOR] Restore skipped: a newer isolation is in place");
        return {};
    }

    // The game folder is the one given or configured, never the marker's: an edited marker must
    // not point the restore at another tree.
    const fs::path resolved_ac_root = ac_root.empty() ? context.ac_path : ac_root;
    // Returns before the marker is deleted, so the list survives until a game folder is known.
    if (resolved_ac_root.empty()) {
        if (marker.present)
            log_warning("[AI MOD ISOLATOR WARNING] Restore skipped: no game folder is configured; the marker " +
                        marker_path.string() + " is kept for the next start");
        return {};
    }
    // A set, because a mod may turn up both in the marker and in the sweep and should be reported
    // once.
    std::set<std::string> restored_mods;
    bool csp_restored_from_marker = false;
    const fs::path lua_dir = resolved_ac_root / "apps" / "lua";
    // The apps folders themselves must be real folders of the game for anything below them to be
    // touched; a linked one is left alone, entries and sweep alike.
    const bool lua_dir_is_real = is_real_directory(resolved_ac_root / "apps") && is_real_directory(lua_dir);
    if (!lua_dir_is_real && (is_link(resolved_ac_root / "apps") || is_link(lua_dir)))
        log_warning("[AI MOD ISOLATOR WARNING] Not restoring through the linked folder " + lua_dir.string());

    if (marker.present) {
        if (!marker.document) {
            log_warning("[AI MOD ISOLATOR WARNING] Error reading marker file " + marker_path.string() + ": " +
                        marker.error);
        } else {
            const ordered_json& document = *marker.document;
            const std::string backup = text_member(document, "csp_backup_path");
            // True when some settings file was put back, be it from this path or from the sweep
            // inside that call. The separate sweep further down is then skipped.
            if (!backup.empty())
                csp_restored_from_marker = restore_csp_ai_config(fs::path(backup), ac_docs_cfg_dir, resolved_ac_root);

            for (const auto& record : lua_dir_is_real ? array_member(document, "disabled_records") : kNoRecords) {
                std::string name = text_member(record, "mod_name");
                // Records that carry the mod's name under "name" are accepted too. A record with
                // neither still has its files restored, but does not show in the result.
                if (name.empty()) name = text_member(record, "name");
                for (const auto& file : array_member(record, "renamed_files")) {
                    const std::string disabled = text_member(file, "disabled");
                    const std::string original = text_member(file, "original");
                    // A disabled file that is no longer there is passed over without a warning, as
                    // it may already have been put back.
                    if (disabled.empty() || original.empty() || !platform::is_regular_file(disabled)) continue;
                    const auto pair = restorable_pair(lua_dir, original, disabled);
                    if (!pair) {
                        log_warning("[AI MOD ISOLATOR WARNING] Ignoring marker entry outside " + lua_dir.string() +
                                    ": " + disabled);
                        continue;
                    }
                    // restorable_pair judged the path by its text; this looks at the disk. A mod
                    // folder that is a link would lead the rename out of the game's tree.
                    if (!is_real_directory(pair->first.parent_path())) {
                        log_warning("[AI MOD ISOLATOR WARNING] Ignoring marker entry in the linked folder " +
                                    pair->first.parent_path().string() + ": " + disabled);
                        continue;
                    }
                    // If a file with the original name has appeared since, for example through a
                    // reinstall, it is kept, and the disabled one stays where it is with an error
                    // in the log.
                    if (const int err = files::rename_no_replace(pair->first, pair->second); err != 0) {
                        log_error("[AI MOD ISOLATOR ERROR] Could not restore " + disabled + ": " +
                                  rename_error(pair->first, pair->second, err));
                        continue;
                    }
                    if (!name.empty()) restored_mods.insert(name);
                }
            }
        }
        // Deleted even when it was unreadable or some entries failed. The sweep below does not
        // depend on it and finds files by their suffix.
        if (platform::is_regular_file(marker_path)) {
            std::error_code ec;
            fs::remove(marker_path, ec);
            if (ec)
                log_warning("[AI MOD ISOLATOR WARNING] Could not delete marker file " + marker_path.string() + ": " +
                            ec.message());
        }
    }

    if (!csp_restored_from_marker) std::ignore = restore_csp_ai_config(std::nullopt, ac_docs_cfg_dir, resolved_ac_root);

    // Catches what the marker did not list or could not restore. It goes by the suffix alone,
    // whether or not a mod is still called conflicting, and leaves this program's own mods out.
    if (platform::is_directory(resolved_ac_root) && lua_dir_is_real) {
        std::error_code ec;
        for (fs::directory_iterator it(lua_dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
            const std::string folder = it->path().filename().string();
            if (is_quelvar_mod(folder)) continue;
            std::error_code type_ec;
            // Asked of the entry itself and not of its target, so a linked mod folder is
            // recognised and skipped.
            const fs::file_type type = it->symlink_status(type_ec).type();
            if (type == fs::file_type::symlink) {
                log_warning("[AI MOD ISOLATOR WARNING] Fallback sweep skips the linked folder " + it->path().string());
                continue;
            }
            if (type != fs::file_type::directory) continue;
            // Listed first, renamed after: a folder is not changed while it is being read.
            std::vector<fs::path> disabled_files;
            std::error_code inner_ec;
            for (fs::directory_iterator inner(it->path(), inner_ec); !inner_ec && inner != fs::directory_iterator();
                 inner.increment(inner_ec)) {
                if (inner->path().filename().string().ends_with(DISABLED_SUFFIX))
                    disabled_files.push_back(inner->path());
            }
            // The error is passed to the outer variable and ends the whole sweep; the warning
            // after the loop reports it. Mods restored before that stay in the result.
            if (inner_ec) {
                ec = inner_ec;
                break;
            }
            for (const fs::path& disabled : disabled_files) {
                const std::string path = disabled.string();
                // Cutting the suffix gives the original name: "verve.lua.quelvar_disabled" goes
                // back to "verve.lua".
                const fs::path original = path.substr(0, path.size() - DISABLED_SUFFIX.size());
                if (const int err = files::rename_no_replace(disabled, original); err != 0) {
                    log_error("[AI MOD ISOLATOR ERROR] Directory sweep restore failed for " + path + ": " +
                              rename_error(disabled, original, err));
                    continue;
                }
                restored_mods.insert(folder);
            }
        }
        if (ec)
            log_warning("[AI MOD ISOLATOR WARNING] Fallback sweep error in " + lua_dir.string() + ": " + ec.message());
    }

    // The set makes the list alphabetical and free of duplicates, not in the order of restoring.
    std::vector<std::string> restored_list(restored_mods.begin(), restored_mods.end());
    if (!restored_list.empty())
        log_info("[AI MOD ISOLATOR] Restored " + std::to_string(restored_list.size()) +
                 " AI mod(s): " + join(restored_list));
    return restored_list;
}

}  // namespace quelvar::ai_guard
