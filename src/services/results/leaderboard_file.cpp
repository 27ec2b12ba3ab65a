/*
 * Every operation starts from load_leaderboard_file, which picks the user-data or legacy file,
 * parses and normalises it, and writes the result back when its text differs, so even a plain read
 * can write. Changes go through load_for_change, are made in memory through object_level, and end
 * in file_text and write_text. The keep_file flag ties the two halves together: once a load sets
 * it, neither the load nor a later change may replace the file. Nothing is cached between calls,
 * so each operation works on what is on disk at that moment.
 */
#include "services/results/leaderboard_file.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <system_error>
#include <tuple>
#include <utility>

#include "config/constants.h"
#include "core/atomic_file.h"
#include "core/json_file.h"
#include "core/json_parse.h"
#include "core/values.h"
#include "services/progress/career.h"
#include "services/progress/leaderboard_records.h"
#include "services/progress/storage.h"

namespace quelvar::results {

namespace {

// The real file holds at most a few hundred short records; anything near this is not ours.
constexpr std::uintmax_t kMaxLeaderboardBytes = values::MAX_JSON_FILE_BYTES;
constexpr int kFileIndent = 4;

const std::string kLoadFailed = "Failed to load leaderboard, using defaults: ";

// `unknown` is kept apart from `absent` because an absent file gets the defaults written in its
// place, which must not happen when the check itself failed.
enum class Presence { absent, present, unknown };

// Looks at the path itself without following a final link, so a dangling link counts as present
// and not as a free place. `error` is filled only for `unknown`.
Presence presence_of(const fs::path& path, std::string* error = nullptr) {
    std::error_code code;
    const fs::file_status status = fs::symlink_status(path, code);
    // A missing file can be reported through the code as well as the status, so that one code
    // passes on to the answer below; any other, such as denied permission, leaves the question
    // open.
    if (code && code != std::errc::no_such_file_or_directory) {
        if (error) *error = "cannot open " + path.string() + ": " + code.message();
        return Presence::unknown;
    }
    return fs::exists(status) ? Presence::present : Presence::absent;
}

// The result is compared as text with the bytes on disk, so normalising an already normalised
// document has to change nothing, or every load would rewrite the file.
ordered_json normalized(ordered_json document) {
    const ordered_json defaults = config::get_default_leaderboard_data();
    return progress::normalize_leaderboard_data(std::move(document), defaults, config::DEFAULT_SEASON_ID,
                                                config::PRESET_IDS, config::SPIN_MODES, config::LEADERBOARD_LIMIT);
}

// The file's text as its reader takes it back; refused, with the file kept, past that.
std::string file_text(const fs::path& path, const ordered_json& data) {
    files::JsonFileText text = files::json_file_text(data, kFileIndent, kMaxLeaderboardBytes);
    if (!text.text) throw LeaderboardFileError("Failed to save leaderboard " + path.string() + ": " + text.error);
    return std::move(*text.text);
}

void write_text(const fs::path& path, const std::string& text) {
    // A failure to create the folder is not reported here: the write below then fails and carries
    // the error to the caller.
    std::error_code ignored;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ignored);
    if (const files::WriteOutcome written = files::write_file_atomic(path, text); !written)
        throw LeaderboardFileError("Failed to save leaderboard " + path.string() + ": " + written.error);
}

// The load an operation may change and save; refused when saving would replace a file that
// could not be read.
ordered_json load_for_change(const LeaderboardPaths& paths, const LogLine& log) {
    LeaderboardLoad load = load_leaderboard_file(paths, log);
    if (load.keep_file)
        throw LeaderboardFileError("The leaderboard file could not be read and is kept as it is; nothing was saved");
    return std::move(load.data);
}

// Null passes through, so calls can be nested without checks between them: with no "seasons" in
// the document, the lookups of the season, "presets" and the preset all answer null. The pointer
// leads into the caller's document and is good only while that lives unchanged.
const ordered_json* child(const ordered_json* node, std::string_view key) {
    if (!node || !node->is_object()) return nullptr;
    const auto found = node->find(std::string(key));
    return found == node->end() ? nullptr : &*found;
}

// The object under `key`, created empty when missing. A stored value of another kind is not
// ours to replace: the change is refused before anything is written.
ordered_json& object_level(ordered_json& node, std::string_view key) {
    // operator[] adds a missing key as null, so a missing key and a stored null are treated alike.
    // The reference leads into `node`, whose ordered entries sit in a vector: adding another key
    // to the same object can move them, so descend from the result instead of holding two
    // siblings.
    ordered_json& level = node[std::string(key)];
    if (level.is_null()) level = ordered_json::object();
    if (!level.is_object())
        throw std::invalid_argument("leaderboard entry \"" + std::string(key) + "\" is not an object");
    return level;
}

// Walks seasons, the default season, presets and the preset, creating what is missing. Below a
// newly created level everything is new too, so a throw can only come before anything was added.
ordered_json& preset_level(ordered_json& document, std::string_view preset_id) {
    ordered_json& season = object_level(object_level(document, "seasons"), config::DEFAULT_SEASON_ID);
    return object_level(object_level(season, "presets"), preset_id);
}

bool is_known_preset(std::string_view preset_id) {
    return std::ranges::find(config::PRESET_IDS, preset_id) != config::PRESET_IDS.end();
}

}  // namespace

LeaderboardLoad load_leaderboard_file(const LeaderboardPaths& paths, const LogLine& log) {
    LeaderboardLoad load;
    std::string error;
    fs::path source = paths.user_data;
    Presence presence = presence_of(paths.user_data, &error);
    // The legacy file counts only when the user-data file is certainly absent; a failed check
    // stops here, as the newer records may still be there.
    if (presence == Presence::absent && !paths.legacy.empty() && paths.legacy != paths.user_data) {
        const Presence legacy = presence_of(paths.legacy, &error);
        // A legacy file that could not be checked is taken as the source too, which ends in
        // keep_file. Writing the defaults now would create the user-data file, and later loads
        // would never look at the legacy one again.
        if (legacy != Presence::absent) {
            source = paths.legacy;
            presence = legacy;
        }
    }
    const bool from_user_data = source == paths.user_data;

    std::optional<ordered_json> stored;
    std::optional<std::string> bytes_there;  // the user-data file as it is, when it was read
    if (presence == Presence::unknown) {
        log(kLoadFailed + error);
        load.keep_file = true;
    } else if (presence == Presence::present) {
        files::ReadOutcome read = files::read_regular_file(source, kMaxLeaderboardBytes);
        if (!read.bytes) {
            // Possibly a passing device or permission problem: the file may hold every record
            // the player has, so it stays exactly as it is.
            log(kLoadFailed + read.error);
            load.keep_file = true;
        } else {
            // A byte-order mark or Windows line ends from a hand edit are no reason to drop the file.
            values::JsonParse parsed = values::parse_json_text_reporting(*read.bytes, values::Bom::Allow);
            if (!parsed.value) {
                log(kLoadFailed + source.string() + ": " + parsed.error);
                // The older location is only ever read; the defaults go to the user-data path.
                if (from_user_data) {
                    progress::quarantine_progress_file(source, log);
                    // The move is judged by looking at the path again: anything but a certain
                    // absence, a failed check included, protects the file from the write below.
                    if (presence_of(source) != Presence::absent) load.keep_file = true;
                }
            } else {
                stored = std::move(*parsed.value);
                if (from_user_data) bytes_there = std::move(*read.bytes);
            }
        }
    }

    load.data = stored ? normalized(std::move(*stored)) : config::get_default_leaderboard_data();
    if (!load.keep_file) {
        const std::string text = file_text(paths.user_data, load.data);
        // An empty `bytes_there` equals no text, so a missing file, one just moved aside and
        // legacy content all lead to a write, while a file already in normalised form is left
        // alone. A failed write throws, for callers that only wanted to read as well.
        if (bytes_there != text) write_text(paths.user_data, text);
    }
    return load;
}

// Drops keep_file, so the answer is for reading only: it may be the defaults standing in for a
// file that must not be replaced. Use load_for_change before a save.
ordered_json load_leaderboard_data(const LeaderboardPaths& paths, const LogLine& log) {
    return load_leaderboard_file(paths, log).data;
}

// The whole text is built before the folder or the file is touched, so a refused document leaves
// both as they were.
void save_leaderboard_data(const fs::path& user_data_path, const ordered_json& data) {
    write_text(user_data_path, file_text(user_data_path, data));
}

ordered_json get_leaderboard_records(const LeaderboardPaths& paths, const LogLine& log, std::string_view preset_id,
                                     std::string_view spin_mode) {
    const ordered_json document = load_leaderboard_data(paths, log);
    const ordered_json* season = child(child(&document, "seasons"), config::DEFAULT_SEASON_ID);
    const ordered_json* boards = child(child(child(season, "presets"), preset_id), "leaderboards");
    // A missing season, preset or set of boards all end here; only a missing list inside existing
    // boards gives the empty answer.
    if (!boards || !boards->is_object())
        throw std::out_of_range("the leaderboard holds no preset \"" + std::string(preset_id) + "\"");
    const ordered_json* list = child(boards, spin_mode);
    return list && list->is_array() ? *list : ordered_json::array();
}

bool append_leaderboard_record(const LeaderboardPaths& paths, const LogLine& log, std::string_view preset_id,
                               std::string_view spin_mode, const ordered_json& record) {
    // Both refusals come before the load, which could itself rewrite the file.
    if (!record.is_object()) return false;
    // A score that is not a whole number reads as the lowest value, so it is refused like 0.
    constexpr std::int64_t kUnreadable = std::numeric_limits<std::int64_t>::min();
    const auto score = record.find("score");
    if ((score == record.end() ? 0 : progress::_safe_int(*score, kUnreadable)) <= 0) return false;

    ordered_json document = load_for_change(paths, log);
    ordered_json& boards = object_level(preset_level(document, preset_id), "leaderboards");
    ordered_json& list = boards[std::string(spin_mode)];
    if (list.is_null()) list = ordered_json::array();
    if (!list.is_array())
        throw std::invalid_argument("leaderboard list \"" + std::string(spin_mode) + "\" is not a list");
    list.push_back(record);
    // The record joins before the cut, so a full list briefly holds LEADERBOARD_LIMIT + 1 entries
    // and then loses the one ranked last.
    list = progress::sort_and_limit_leaderboard_records(list, config::LEADERBOARD_LIMIT);
    save_leaderboard_data(paths.user_data, document);
    return true;
}

ordered_json get_coop_leaderboard_records(const LeaderboardPaths& paths, const LogLine& log,
                                          std::string_view preset_id) {
    if (!is_known_preset(preset_id)) return ordered_json::array();
    const ordered_json document = load_leaderboard_data(paths, log);
    const ordered_json* season = child(child(&document, "seasons"), config::DEFAULT_SEASON_ID);
    const ordered_json* list = child(child(child(season, "presets"), preset_id), "coop_leaderboard");
    return list && list->is_array() ? *list : ordered_json::array();
}

bool merge_coop_tournament_standings(ordered_json& document, std::string_view preset_id, const ordered_json& rows) {
    if (!is_known_preset(preset_id) || !rows.is_array() || rows.empty()) return false;
    ordered_json& preset = preset_level(document, preset_id);
    const auto stored = preset.find("coop_leaderboard");
    // Copied because the assignment below may add the key and move the entries `stored` points at.
    // A stored value that is not a list counts as no records and is replaced.
    const ordered_json existing = stored != preset.end() && stored->is_array() ? *stored : ordered_json::array();
    preset["coop_leaderboard"] =
        progress::consolidate_coop_leaderboard_records(existing, rows, config::LEADERBOARD_LIMIT);
    return true;
}

bool record_coop_tournament_standings(const LeaderboardPaths& paths, const LogLine& log, std::string_view preset_id,
                                      const ordered_json& rows) {
    // The same test as in the merge, made first so that a refused call does not reach the load and
    // its possible write.
    if (!is_known_preset(preset_id) || !rows.is_array() || rows.empty()) return false;
    ordered_json document = load_for_change(paths, log);
    // The answer is already known to be true, since the test above has passed; a misshapen
    // document throws here, before the save.
    std::ignore = merge_coop_tournament_standings(document, preset_id, rows);
    save_leaderboard_data(paths.user_data, document);
    return true;
}

}  // namespace quelvar::results
