/*
 * Builds the whitelist CSV from the installed cars, track layouts and weathers, merging in the
 * rows of earlier lists, the donors. scan_and_merge_whitelist reads the donors into one table,
 * discovers content folders, makes a row per item and then replaces the list and its filter log.
 * Discovery and the car and track rows run in task pools, but results are taken by index on the
 * calling thread, which keeps the output order fixed. The filter log feeds the next build: it
 * shows which exclusions came from validation and may lapse, so it must be read before it is
 * overwritten.
 */
#include "services/whitelist/list_build.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <tuple>

#include "core/atomic_file.h"
#include "core/csv.h"
#include "core/values.h"
#include "platform/game_fs.h"
#include "services/content/checks.h"
#include "services/content/metadata.h"
#include "services/content/pool.h"
#include "services/content/stock.h"
#include "services/content/text.h"
#include "services/content/weather.h"
#include "services/race_config/track_limits.h"
#include "services/whitelist/rows.h"
#include "services/whitelist/task_pool.h"
#include "services/whitelist/track_validation.h"

namespace fs = std::filesystem;

namespace quelvar::whitelist {

namespace {

constexpr std::string_view kFilterLogName = "whitelist_filter.log";
// Written to the filter log by process_track_task and matched word for word by
// previous_auto_exclusions. If the text changes, manual exclusions logged under the old wording
// are taken for the build's own and lapse at the next update.
constexpr std::string_view kManualExclusion = "Manually excluded in donor whitelist";

// Covers every reason a donor cannot be used in full. Deriving from std::runtime_error lets the
// donor loop catch it together with other standard exceptions and put its text in the log.
struct DonorReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Paths compare as the file system resolves them, so "./a/../list.csv" is the list itself.
std::string normalized_path(const fs::path& path) {
    if (path.empty()) return {};
    std::error_code error;
    fs::path resolved = fs::weakly_canonical(fs::absolute(path, error), error);
    // When the path cannot be resolved on disk, it is still made absolute and cleaned of dots as
    // text, without following links.
    if (error) resolved = fs::absolute(path, error).lexically_normal();
    return resolved.string();
}

// Joins type, ID and layout with underscores; the lookups build the same form by hand, so they
// must change together. A row of type "track", ID "demo" and layout "gp" gives "track_demo_gp",
// and a car "demo" gives "car_demo_" with the last underscore kept for its empty layout.
std::string donor_key(const ordered_json& row) {
    return content::row_text(row, "Type") + "_" + content::row_text(row, "ID") + "_" +
           content::row_text(row, "ID_layout");
}

// Reads one donor into the table; rows read before a failure stay, as they would with a
// reader that stops at the broken line.
void read_donor(const fs::path& path, bool is_same_file, DonorTable& table) {
    auto read = files::read_file(path);
    if (!read.bytes) throw DonorReadError(read.error);
    // The view points into read.bytes, so read has to stay alive until parsing is done.
    const std::string_view text = content::strip_utf8_bom(*read.bytes);
    // The whole text is checked before any row is taken, so a donor with a bad byte adds nothing,
    // unlike one with a CSV error further down.
    if (const auto fault = values::find_utf8_fault(text))
        throw DonorReadError("not UTF-8 text (" + fault->reason + " at byte " + std::to_string(fault->position) + ")");
    const csv::ParseOutcome parsed = csv::parse(text);
    if (!parsed.rows.empty()) {
        const auto& header = parsed.rows.front();
        const bool has_type = std::find(header.begin(), header.end(), "Type") != header.end();
        const bool has_id = std::find(header.begin(), header.end(), "ID") != header.end();
        for (const auto& row : content::rows_from_csv_records(parsed.rows)) {
            // The columns are checked inside the loop, so a donor that has a header but no records
            // is accepted whatever its columns are.
            if (!has_type) throw DonorReadError("the header has no \"Type\" column");
            if (!has_id) throw DonorReadError("the header has no \"ID\" column");
            std::string key = donor_key(row);
            // The first row seen for a key wins, both within one donor and across donors. This is
            // what gives earlier donors their priority.
            if (table.contains(key)) continue;
            DonorRow entry{row, is_same_file};
            // A car's exclusion counts only when it comes from the list being rebuilt; from
            // another donor, " true " or "TRUE" becomes "FALSE". Track and weather rows keep their
            // value.
            if (!is_same_file && content::row_text(row, "Type") == "car" && row.contains("Exclude") &&
                values::to_upper(values::trim(content::row_text(row, "Exclude"))) == "TRUE")
                entry.row["Exclude"] = "FALSE";
            table.emplace(std::move(key), std::move(entry));
        }
    }
    // Thrown only after the loop, so the rows parsed ahead of the fault are already in the table
    // when the caller learns of it.
    if (parsed.error) throw DonorReadError(*parsed.error);
}

// The layouts the previous build excluded for a failed validation, from the filter log it left
// beside the list. Exclusions it marked as the player's own are not among them.
std::unordered_set<std::string> previous_auto_exclusions(const fs::path& filter_log) {
    std::unordered_set<std::string> keys;
    const auto read = files::read_file(filter_log);
    // With no readable log the set is empty, and process_track_task then treats each exclusion it
    // finds in a donor as the player's own.
    if (!read.bytes) return keys;
    std::string_view text = *read.bytes;
    while (!text.empty()) {
        // Cuts one line off the front per pass. A last line without a newline gives npos, which
        // takes the rest and empties the text, so the loop ends.
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const auto close = line.find("] ");
        if (line.empty() || line.front() != '[' || close == std::string_view::npos) continue;
        // The reason starts two characters after the bracket, past "] ", and must equal the manual
        // text exactly for the line to be skipped.
        if (line.substr(close + 2) == kManualExclusion) continue;
        // Keeps the brackets, so "[demo/gp] some reason" yields "[demo/gp]", the same form
        // layout_log_key gives for the lookup.
        keys.emplace(line.substr(0, close + 1));
    }
    return keys;
}

// Stock tracks are known by prefix or by the built-in set. For them the fixed author wins over
// whatever the UI file names.
bool is_stock_track(std::string_view tid) { return tid.starts_with("ks_") || content::KUNOS_TRACKS.contains(tid); }

std::vector<fs::directory_entry> list_folder(const fs::path& folder) {
    std::vector<fs::directory_entry> entries;
    // A missing folder counts as an empty one, so an installation without it simply has no items
    // of that kind. A folder that exists but cannot be iterated throws.
    if (!platform::is_directory(folder)) return entries;
    for (const auto& entry : fs::directory_iterator(folder)) entries.push_back(entry);
    return entries;
}

std::string entry_name(const fs::directory_entry& entry) { return entry.path().filename().string(); }

bool entry_is_folder(const fs::directory_entry& entry) {
    std::error_code error;
    // The error_code overload answers false instead of throwing, so an entry whose type cannot be
    // read is passed over like a plain file.
    return entry.is_directory(error);
}

fs::path child_or_joined(const fs::path& folder, std::string_view name) {
    if (auto found = platform::find_child(folder, name)) return *found;
    // With no match the plain joined path is returned, so callers hold a path to read or report
    // even when nothing exists there.
    return folder / std::string(name);
}

// The layout's ui_track.json below `ui_p`, each name found without regard to case.
fs::path layout_ui_file(const TrackWork& work) {
    const fs::path ui_base = work.layout.empty() ? work.ui_p : child_or_joined(work.ui_p, work.layout);
    return child_or_joined(ui_base, "ui_track.json");
}

// The layout's AI line, each name found without regard to case. The spelling asked for is tried
// first with one status call: when the file exists under it, every name on the way exists as
// written, and that is the one each lookup would have picked.
fs::path fast_lane_file(const TrackWork& work) {
    const fs::path lane_base = work.layout.empty() ? work.tp : work.tp / work.layout;
    if (fs::path exact = lane_base / "ai" / "fast_lane.ai"; platform::path_exists(exact)) return exact;
    const fs::path found_base = work.layout.empty() ? work.tp : child_or_joined(work.tp, work.layout);
    return child_or_joined(child_or_joined(found_base, "ai"), "fast_lane.ai");
}

// What one car's or layout's task gives the build: its row, and what the build counts and
// logs of it.
struct ItemOutcome {
    WrittenRow row;
    bool auto_verdict = false;  // worked out now, not carried over from a donor
    bool auto_surface = false;
    std::optional<std::string> filter_log;
};

}  // namespace

// Names a layout in the filter log, as "[demo]" for the base layout or "[demo/gp]" for a named
// one. The key is compared with keys cut from the previous log, so a new format would stop earlier
// automatic exclusions from being recognised.
std::string layout_log_key(std::string_view tid, std::string_view layout) {
    return layout.empty() ? "[" + std::string(tid) + "]" : "[" + std::string(tid) + "/" + std::string(layout) + "]";
}

// Makes one layout's row: reads its UI file, finds its donor row, settles the limits mode,
// validates the layout and then decides the exclusion. It changes nothing in the context, which
// lets scan_and_merge_whitelist run many of these at once against the same donor table.
TrackTaskResult process_track_task(const TrackTaskContext& context, const TrackWork& work) {
    // Discovery has already located the UI file for its layouts. Work that arrives without that
    // path has it looked up here, and the validation is told which case it is through
    // paths_on_disk.
    const bool found = !work.ui_track_file.empty();
    const fs::path ui_path = found ? work.ui_track_file : layout_ui_file(work);
    const content::TrackUiMetadata meta =
        found ? content::read_track_ui_file(ui_path) : content::read_track_ui_metadata(ui_path);

    // Without a name in the UI file the folder name serves, with the layout added when there is
    // one: "demo (gp)".
    const std::string name = !meta.name.empty()    ? meta.name
                             : work.layout.empty() ? work.tid
                                                   : work.tid + " (" + work.layout + ")";
    const std::string log_key = layout_log_key(work.tid, work.layout);

    static const ordered_json kNoDonor = ordered_json::object();
    // Must match the form donor_key builds. The base layout has an empty layout part, so its key
    // ends in an underscore.
    const std::string key = "track_" + work.tid + "_" + work.layout;
    const DonorRow* donor = nullptr;
    if (context.donor_data) {
        const auto it = context.donor_data->find(key);
        if (it != context.donor_data->end()) donor = &it->second;
    }
    const ordered_json& donor_row = donor ? donor->row : kNoDonor;
    // Noted before the row is made, so the end of the function can tell a verdict carried over
    // from one worked out now.
    const std::string donor_verdict = content::row_text_trimmed(donor_row, "verdict");

    const std::string author = is_stock_track(work.tid) ? "Kunos" : !meta.author.empty() ? meta.author : "Mod";

    const fs::path fast_lane = fast_lane_file(work);
    // The validation reads the same file strictly: it takes what was read here instead.
    static const ordered_json kNoDocument(ordered_json::value_t::discarded);
    // A discarded document tells the validation that the file was read but its text was not strict
    // JSON. That differs from nullptr, which is passed when discovery did not supply the file.
    const ordered_json* read_strictly = meta.raw_is_strict ? &meta.raw : &kNoDocument;

    std::string donor_mode = values::to_upper(content::row_text_trimmed(donor_row, "limits_mode"));
    // Only the three known modes count as a donor's choice. " spline " is accepted after trimming
    // and upper-casing, while any other text is treated as no choice and falls through to the
    // overrides.
    if (donor_mode != "SURFACE" && donor_mode != "SPLINE" && donor_mode != "DISABLED") donor_mode.clear();
    std::string override_mode;
    if (donor_mode.empty() && context.track_limits_overrides)
        override_mode = race_config::get_override_limits_mode(ordered_json(work.tid), ordered_json(work.layout),
                                                              context.track_limits_overrides);

    // The limits heuristic is skipped when a donor or an override has already fixed the mode,
    // since its answer would not be used. The rest of the validation still runs, so a fixed mode
    // does not spare a layout from exclusion.
    const TrackVerdict verdict =
        validate_track({.track_ui_path = ui_path,
                        .fast_lane_path = fast_lane,
                        .pitboxes = meta.pitboxes,
                        .length_m_str = meta.length,
                        .track_dir = work.tp,
                        .layout_id = work.layout,
                        .default_session_minutes = static_cast<double>(context.default_session_minutes),
                        .skip_limits_heuristic = !donor_mode.empty() || !override_mode.empty(),
                        .paths_on_disk = found,
                        .track_ui_document = found ? read_strictly : nullptr});

    TrackTaskResult result;
    std::string exclude_val;
    // A copy, because the exclusion may be cleared below while the shared donor table must stay as
    // it is for the other tasks.
    ordered_json old_row = donor_row;
    // A failed validation comes before anything the donor says, so a layout that is broken now is
    // logged with the current reason even if the player had excluded it too.
    if (verdict.exclude == "TRUE") {
        exclude_val = "TRUE";
        result.loc_filter_log = log_key + " " + verdict.reason;
    } else if (content::row_text(donor_row, "Exclude") == "TRUE") {
        // An exclusion this build's own validation made last time is not the player's: it
        // lapses once the layout passes.
        const bool made_by_build =
            donor && donor->from_target && context.auto_excluded_keys && context.auto_excluded_keys->contains(log_key);
        // All of it must hold: the row comes from the list being rebuilt and the last filter log
        // names this layout with a reason other than the manual one. If that log held "[demo/gp]
        // some reason" and the layout passes now, its "TRUE" is cleared; a "TRUE" from another
        // donor stays.
        if (made_by_build) {
            old_row["Exclude"] = "";
        } else {
            exclude_val = "TRUE";
            // Logged with the manual text, so the next build knows this exclusion is not its own
            // and keeps it.
            result.loc_filter_log = log_key + " " + std::string(kManualExclusion);
        }
    }

    std::string limits_mode;
    if (!donor_mode.empty()) {
        // Order of precedence for the mode: the donor row, then the overrides, then what the
        // validation found.
        limits_mode = donor_mode;
    } else if (!override_mode.empty()) {
        limits_mode = override_mode;
        content::_write_log("process_track_task: " + log_key + " limits_mode=" + override_mode +
                            " donor-assigned from track_limits_overrides");
    } else {
        limits_mode = verdict.limits_mode;
        if (limits_mode == "SURFACE")
            content::_write_log("process_track_task: " + log_key +
                                " limits_mode=SURFACE auto-assigned to whitelist row");
    }

    RowInputs in;
    in.row_type = "track";
    in.item_id = work.tid;
    in.name = name;
    in.layout_id = work.layout;
    in.author = author;
    in.weather_type = "0";
    in.pitboxes = meta.pitboxes;
    in.version = meta.version;
    in.old_row = std::move(old_row);
    in.length = meta.length;
    in.exclude_val = exclude_val;
    in.content_rules = context.content_rules;
    in.auto_limits_mode = limits_mode;
    result.row = make_whitelist_row(in);
    // Counts as automatic only when the donor had no verdict and the finished row has one.
    result.was_auto_track = donor_verdict.empty() && !content::row_text(result.row, "verdict").empty();
    result.was_auto_surface = limits_mode == "SURFACE" && donor_mode.empty() && override_mode.empty();
    return result;
}

// Runs the build in a fixed order: donors, previous filter log, discovery, rows, then the two
// files. Everything that can throw while rows are made comes before the first write, so a failed
// build leaves the existing list and log as they were.
ListBuildResult scan_and_merge_whitelist(const ListBuildRequest& request) {
    const ordered_json empty_object = ordered_json::object();
    const ordered_json& virtual_weather =
        request.virtual_base_weather.is_object() ? request.virtual_base_weather : empty_object;
    const ordered_json& stock_weather_types =
        request.kunos_weather_types.is_object() ? request.kunos_weather_types : empty_object;

    ordered_json loaded_overrides;
    const ordered_json* overrides = request.track_limits_overrides;
    // Overrides given by the caller are used as they are; otherwise they are loaded into a local
    // that must outlive the track tasks, since these hold a pointer to it.
    if (!overrides) {
        loaded_overrides = race_config::load_track_limits_overrides_data(request.track_limits_sources, true);
        overrides = &loaded_overrides;
    }

    std::vector<std::string> donor_texts;
    for (const auto& donor : request.donor_csv_paths) donor_texts.push_back(donor.string());
    content::_write_log("scan_and_merge_whitelist start: donors=" + values::quoted_list(donor_texts) +
                        ", target=" + request.target_csv_path.string());

    // Donors, highest priority first; the list being updated leads an update.
    const bool is_update_operation = request.donor_csv_paths.size() > 1;
    const std::string target_norm = normalized_path(request.target_csv_path);
    DonorTable donor_data;
    bool target_was_donor = false;
    for (const auto& donor : request.donor_csv_paths) {
        if (donor.empty() || !platform::is_regular_file(donor)) continue;
        // Marks the rows of the list being rebuilt. The mark decides whether a car keeps its
        // exclusion and whether a track's exclusion can lapse.
        const bool is_same_file = !target_norm.empty() && normalized_path(donor) == target_norm;
        target_was_donor = target_was_donor || is_same_file;
        try {
            read_donor(donor, is_same_file, donor_data);
        } catch (const std::exception& error) {
            content::_write_log("scan_and_merge_whitelist donor read error on " + donor.string() + ": " + error.what());
            // Only a failure of the first of several donors stops the build, because going on
            // would replace the player's list without all of its rows. A later donor, or a sole
            // one, is logged and the rows it gave before the fault are used.
            if (is_update_operation && donor.native() == request.donor_csv_paths.front().native())
                throw CorruptDonorError("Corrupt or unreadable custom whitelist donor: " + donor.string() + " (" +
                                        error.what() + ")");
        }
    }

    const fs::path target_folder = request.target_csv_path.parent_path();
    // A target given as a bare file name has no parent, and the log then goes to the working
    // directory, beside the list.
    const fs::path filter_log_path = target_folder.empty() ? fs::path(kFilterLogName) : target_folder / kFilterLogName;
    std::unordered_set<std::string> auto_excluded;
    // The log describes the target's last build, so its keys mean something only when the target's
    // own rows were read as a donor.
    if (target_was_donor) auto_excluded = previous_auto_exclusions(filter_log_path);

    // Discovery.
    ListBuildResult result;
    struct CarWork {
        std::string id;
        std::string ui_path;  // its ui_car.json, as the presence check found it
    };
    // What one car or track folder gave the discovery: what it left out (with the filter log's
    // entries) and what it holds to read.
    struct Found {
        std::vector<std::string> ignored;
        std::vector<std::string> filter_logs;
        std::optional<CarWork> car;
        std::vector<TrackWork> layouts;
    };
    std::vector<CarWork> cars;
    std::vector<TrackWork> tracks;
    std::vector<std::string> weathers;
    const auto content_folder = platform::resolve_path(request.ac_path, {"content"});
    const auto folder_of = [&](std::string_view kind) -> fs::path {
        if (!content_folder) return {};
        const auto found = platform::find_child(*content_folder, kind);
        return found ? *found : fs::path{};
    };
    // Called on this thread alone, so the shared vectors need no lock; the finders running in the
    // pool fill only their own Found.
    const auto take_found = [&](Found found) {
        for (auto& id : found.ignored) result.ignored.push_back(std::move(id));
        for (auto& entry : found.filter_logs) result.filter_logs.push_back(std::move(entry));
        if (found.car) cars.push_back(std::move(*found.car));
        for (auto& layout : found.layouts) tracks.push_back(std::move(layout));
    };

    // Each car and track folder is listed once: its presence check, its UI file and, for a
    // track, the paths its task reads all come from that listing.
    const auto find_car = [](const std::string& id, bool is_folder, const std::string& car_path, auto&& open_car) {
        Found found;
        // A name with a comma is ignored before its type is looked at, so even a plain file ends
        // up in the ignored list. No filter log entry is made for it.
        if (id.find(',') != std::string::npos) {
            found.ignored.push_back(id);
            return found;
        }
        if (!is_folder) return found;
        std::string ui_file;
        // The folder is opened through a callback, so names already turned away and plain files
        // never cost an open. The check also reports which UI file it found, which saves the car
        // task a second search.
        const content::PresenceCheck check = content::validate_car(open_car(), &ui_file);
        if (!check.is_valid) {
            found.ignored.push_back(id);
            found.filter_logs.push_back("[" + id + "] " + check.reason);
            return found;
        }
        found.car = CarWork{id, car_path + "/" + ui_file};
        return found;
    };
    const auto find_track = [](const fs::directory_entry& entry) {
        Found found;
        const std::string tid = entry_name(entry);
        if (tid.find(',') != std::string::npos) {
            found.ignored.push_back(tid);
            return found;
        }
        if (!entry_is_folder(entry)) return found;
        const fs::path tp = entry.path();
        const auto ui = platform::find_child(tp, "ui");
        if (!ui || !platform::is_directory(*ui)) {
            found.ignored.push_back(tid);
            found.filter_logs.push_back("[" + tid + "] Missing ui/ directory");
            return found;
        }
        const std::vector<fs::directory_entry> ui_entries = list_folder(*ui);
        std::vector<std::string> layouts;
        for (const auto& sub : ui_entries)
            if (entry_is_folder(sub)) layouts.push_back(entry_name(sub));
        // Opened once and handed to the check of each layout, so a track with many layouts is not
        // listed again for each one.
        content::TrackFolder track{platform::OpenFolder(tp)};
        const auto add_layout = [&](const std::string& layout) {
            const std::string shown = layout.empty() ? tid : tid + "/" + layout;
            std::string ui_file;
            const content::PresenceCheck check = content::validate_track_presence(track, layout, &ui_file);
            if (!check.is_valid) {
                found.ignored.push_back(shown);
                found.filter_logs.push_back("[" + shown + "] " + check.reason);
                return;
            }
            // ui_file is relative to the track folder. Storing the joined path is what sends
            // process_track_task down its branch for a file already found.
            found.layouts.push_back({tid, tp, *ui, layout, tp / ui_file});
        };
        // The base layout is tried when ui_track.json lies directly in ui/, or when there are no
        // layout folders at all. A ui/ holding only "gp" and "club" gives those two and no base;
        // an empty ui/ still has the base checked, so the track is reported rather than passed
        // over.
        if (platform::is_regular_file(platform::find_entry(ui_entries, "ui_track.json")) || layouts.empty())
            add_layout("");
        for (const auto& layout : layouts) {
            if (layout.find(',') != std::string::npos) {
                found.ignored.push_back(tid + "/" + layout);
                // Drops this layout only; the track's other layouts are still looked at.
                continue;
            }
            add_layout(layout);
        }
        return found;
    };

    // The cars folder is held open and each car folder opened below it by name, its type taken
    // from the listing: thousands of cars, and no path walked from the root for each. A cars
    // folder that cannot be opened and read is listed as it always was, which says why. The
    // folders are looked at on a few threads and taken here in the listings' order, cars first.
    const fs::path cars_folder = folder_of("cars");
    const platform::OpenFolder cars_root =
        cars_folder.empty() ? platform::OpenFolder() : platform::OpenFolder(cars_folder);
    std::vector<Found> listed_cars;
    if (!cars_root.listed()) {
        for (const auto& entry : list_folder(cars_folder)) {
            listed_cars.push_back(find_car(entry_name(entry), entry_is_folder(entry), entry.path().string(),
                                           [&] { return platform::OpenFolder(entry.path()); }));
        }
    }
    std::string car_prefix = cars_folder.string();
    if (!car_prefix.ends_with('/')) car_prefix.push_back('/');
    const std::vector<platform::OpenFolder::Entry>& car_entries = cars_root.entries();
    const std::vector<fs::directory_entry> track_entries = list_folder(folder_of("tracks"));
    {
        // One index range covers both listings: with 3 car entries and 2 track entries, indexes 0
        // to 2 are cars and index 3 is the first track. The tasks refer to the listings and the
        // open cars folder by reference, so these are declared outside the block and outlive the
        // pool.
        TaskPool<Found> finding(car_entries.size() + track_entries.size(), [&](std::size_t i) {
            if (i >= car_entries.size()) return find_track(track_entries[i - car_entries.size()]);
            const auto& entry = car_entries[i];
            return find_car(entry.name, cars_root.kind(&entry) == platform::OpenFolder::Kind::Folder,
                            car_prefix + entry.name, [&] {
                                // A name the handle cannot take as one plain name (a colon, a
                                // backslash) goes by path.
                                return platform::is_plain_component(entry.name)
                                           ? cars_root.open_child(entry.name)
                                           : platform::OpenFolder(cars_folder / entry.name);
                            });
        });
        for (auto& found : listed_cars) take_found(std::move(found));
        // Taking by index restores the listing order, whichever thread finishes first.
        for (std::size_t i = 0; i < car_entries.size() + track_entries.size(); ++i) take_found(finding.take(i));
    }

    for (const auto& entry : list_folder(folder_of("weather"))) {
        const std::string id = entry_name(entry);
        if (id.find(',') != std::string::npos) {
            result.ignored.push_back(id);
            continue;
        }
        if (!entry_is_folder(entry)) continue;
        const content::PresenceCheck check = content::validate_weather_presence(request.ac_path, id, virtual_weather);
        if (!check.is_valid) {
            result.ignored.push_back(id);
            result.filter_logs.push_back("[" + id + "] " + check.reason);
            continue;
        }
        weathers.push_back(id);
    }

    // Fixed before the first row is made. Each item reports once, dropped layouts included, so the
    // number of calls adds up to this total; the callback receives the total each time, not a
    // position.
    const std::size_t total_items = cars.size() + tracks.size() + weathers.size() + virtual_weather.size();
    const auto report = [&] {
        if (request.progress_callback) request.progress_callback(total_items);
    };
    // Returns a reference into the donor table or to the shared empty object, without inserting a
    // missing key. The table is no longer changed at this point, which is why the car tasks may
    // read it from several threads.
    const auto donor_row_for = [&](const std::string& key) -> const ordered_json& {
        const auto it = donor_data.find(key);
        return it == donor_data.end() ? empty_object : it->second.row;
    };

    // Each row as the list will hold it, made where the row is made.
    const std::vector<std::string> columns(WHITELIST_COLUMNS.begin(), WHITELIST_COLUMNS.end());
    std::vector<WrittenRow> rows;
    rows.reserve(total_items);
    std::size_t auto_car_count = 0;
    std::size_t auto_track_count = 0;
    std::size_t auto_surface_count = 0;

    // Cars and layouts are read and judged on a few threads, in the order found; their rows
    // are taken here in that order, cars first.
    const TrackTaskContext track_context{&donor_data, request.content_rules, request.default_session_minutes, overrides,
                                         &auto_excluded};
    // Unlike track_task, this has no catch of its own, so a car that cannot be processed is not
    // quietly dropped.
    const auto car_task = [&](const CarWork& car) {
        const content::CarUiMetadata meta = content::read_car_ui_file(car.ui_path);
        const ordered_json& donor = donor_row_for("car_" + car.id + "_");
        const ordered_json car_data = {{"specs", meta.specs}};
        RowInputs in;
        in.row_type = "car";
        in.item_id = car.id;
        in.name = meta.name.empty() ? car.id : meta.name;
        in.author = car.id.starts_with("ks_") || content::KUNOS_CARS.contains(car.id) ? "Kunos"
                    : !meta.author.empty()                                            ? meta.author
                                                                                      : "Mod";
        in.weather_type = "0";
        in.version = meta.version;
        in.old_row = donor;
        in.content_rules = request.content_rules;
        // Points at a local, so the row has to be made before this function returns.
        in.car_data = &car_data;
        const WhitelistRow row = make_whitelist_row(in);
        ItemOutcome outcome;
        outcome.auto_verdict =
            content::row_text_trimmed(donor, "verdict").empty() && !content::row_text(row, "verdict").empty();
        outcome.row = written_row(columns, row);
        return outcome;
    };
    const auto track_task = [&](const TrackWork& work) -> std::optional<ItemOutcome> {
        std::optional<TrackTaskResult> done;
        try {
            done = process_track_task(track_context, work);
        } catch (...) {
            return std::nullopt;  // the layout is dropped without a trace; the build goes on
        }
        return ItemOutcome{written_row(columns, done->row), done->was_auto_track, done->was_auto_surface,
                           std::move(done->loc_filter_log)};
    };
    // Cars take the first indexes and layouts follow: with 3 cars, index 3 is tracks[0]. The loops
    // below must use the same offset.
    TaskPool<std::optional<ItemOutcome>> pool(cars.size() + tracks.size(),
                                              [&](std::size_t i) -> std::optional<ItemOutcome> {
                                                  if (i < cars.size()) return car_task(cars[i]);
                                                  return track_task(tracks[i - cars.size()]);
                                              });
    for (std::size_t i = 0; i < cars.size(); ++i) {
        // Read without a test, because car_task always returns an outcome; only a layout can come
        // back empty.
        std::optional<ItemOutcome> outcome = pool.take(i);
        rows.push_back(std::move(outcome->row));
        if (outcome->auto_verdict) ++auto_car_count;
        report();
    }
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        // An empty outcome means the task failed. The layout then has no row and no log entry, but
        // still counts towards progress.
        std::optional<ItemOutcome> outcome = pool.take(cars.size() + i);
        if (outcome) {
            rows.push_back(std::move(outcome->row));
            if (outcome->auto_verdict) ++auto_track_count;
            if (outcome->auto_surface) ++auto_surface_count;
            if (outcome->filter_log && !outcome->filter_log->empty())
                result.filter_logs.push_back(std::move(*outcome->filter_log));
        }
        report();
    }
    // The remaining rows, all weathers, are made on this thread.
    pool.close();

    for (const auto& id : weathers) {
        const auto [display_name, type_code] =
            content::read_weather_metadata(id, request.ac_path, virtual_weather, stock_weather_types);
        RowInputs in;
        in.row_type = "weather";
        in.item_id = id;
        in.name = display_name;
        in.author = content::KUNOS_WEATHER.contains(id) ? "Kunos" : "Mod";
        in.weather_type = type_code;
        in.old_row = donor_row_for("weather_" + id + "_");
        in.content_rules = request.content_rules;
        rows.push_back(written_row(columns, make_whitelist_row(in)));
        report();
    }

    for (const auto& [id, entry] : virtual_weather.items()) {
        // A base weather without both fields stops the build. Nothing has been written yet, so the
        // previous list remains in place.
        if (!entry.is_object() || !entry.contains("Name") || !entry.contains("Weather_Type"))
            throw std::runtime_error("virtual base weather \"" + id + "\" lacks \"Name\" or \"Weather_Type\"");
        RowInputs in;
        in.row_type = "weather";
        in.item_id = id;
        in.name = values::to_text(entry.at("Name"));
        in.author = "Kunos";
        in.weather_type = values::to_text(entry.at("Weather_Type"));
        in.old_row = donor_row_for("weather_" + id + "_");
        in.content_rules = request.content_rules;
        rows.push_back(written_row(columns, make_whitelist_row(in)));
        report();
    }

    {
        std::vector<std::pair<std::string, std::string>> keyed;
        keyed.reserve(result.filter_logs.size());
        // The lower-cased text is worked out once per entry instead of at each comparison.
        // std::move only casts here; the entry itself is moved inside emplace_back, after to_lower
        // has returned, so the order of the two arguments does not matter.
        for (auto& entry : result.filter_logs) keyed.emplace_back(values::to_lower(entry), std::move(entry));
        // A stable sort keeps entries that differ only in case in the order they were found.
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        result.filter_logs.clear();
        for (auto& [lowered, entry] : keyed) result.filter_logs.push_back(std::move(entry));
    }

    // The list is replaced in one step, so a failure part way leaves the previous list whole:
    // the next update takes it as its first donor, and a cut file would lose the player's edits.
    if (!target_folder.empty()) fs::create_directories(target_folder);
    // Taken before the rows are moved into the writer, which leaves the vector with no dependable
    // size.
    result.count = rows.size();
    const files::WriteOutcome written =
        files::write_file_atomic(request.target_csv_path, write_whitelist_csv(columns, std::move(rows)));
    // Throwing here also keeps the filter log from being replaced, so the old log still describes
    // the old list.
    if (!written) throw std::runtime_error("cannot write " + request.target_csv_path.string() + ": " + written.error);

    std::string log_text;
    // One entry per line, the layout previous_auto_exclusions splits on.
    for (const auto& entry : result.filter_logs) log_text += entry + "\n";
    // The list is already in place, so failing to write its log does not fail the build.
    std::ignore = files::write_file_atomic(filter_log_path, log_text);

    content::_write_log("scan_and_merge_whitelist: auto-calculated " + std::to_string(auto_car_count) +
                        " car verdicts, " + std::to_string(auto_track_count) + " track verdicts, " +
                        std::to_string(auto_surface_count) + " auto surface limits");
    content::_write_log("scan_and_merge_whitelist complete: written " + std::to_string(result.count) + " rows to " +
                        request.target_csv_path.string() + ", ignored=" + std::to_string(result.ignored.size()) +
                        ", filter_logs=" + std::to_string(result.filter_logs.size()));
    return result;
}

}  // namespace quelvar::whitelist
