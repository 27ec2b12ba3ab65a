#pragma once
// The local leaderboard file, leaderboard.json: the best finished tournaments per preset and spin
// mode, and the co-op personal bests per preset. Loads it normalised, saves it, reads one list,
// appends a finished tournament, and merges co-op standings. No window and no application state:
// callers pass the paths and a log line.
//
// Failures to write reach the caller as LeaderboardFileError. A file that exists but cannot be
// read is never written over: its load answers the defaults, and the operations that would save
// a changed document throw instead.
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quelvar::results {

namespace fs = std::filesystem;
using nlohmann::ordered_json;
using LogLine = std::function<void(const std::string&)>;

// Where the file lives now, and where older versions of the program kept it.
struct LeaderboardPaths {
    fs::path user_data;
    fs::path legacy;
};

// A write that failed, or was refused to protect a file that could not be read.
class LeaderboardFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct LeaderboardLoad {
    ordered_json data;
    // The file at the user-data path holds something this load could not use and could not move
    // aside: it must not be replaced.
    bool keep_file = false;
};

// Reads the user-data file, else the legacy one, normalises it and writes the result to the
// user-data path when that differs from the bytes already there. A missing file is created with
// the defaults; a user-data file that is not JSON is moved aside to "<file>.invalid" first.
LeaderboardLoad load_leaderboard_file(const LeaderboardPaths& paths, const LogLine& log);
ordered_json load_leaderboard_data(const LeaderboardPaths& paths, const LogLine& log);

// Writes the document atomically, indented by 4, non-ASCII kept; creates the folder.
void save_leaderboard_data(const fs::path& user_data_path, const ordered_json& data);

// The stored list of a preset and spin mode; empty when the spin mode has none. A preset the
// document does not hold is a std::out_of_range.
ordered_json get_leaderboard_records(const LeaderboardPaths& paths, const LogLine& log, std::string_view preset_id,
                                     std::string_view spin_mode);

// Adds a finished tournament to its list, re-sorts and cuts the list and saves. False, without
// touching the file, when the record is not an object or its score is not a whole number above 0.
// True also when the record ranks below the kept records and is cut at once.
bool append_leaderboard_record(const LeaderboardPaths& paths, const LogLine& log, std::string_view preset_id,
                               std::string_view spin_mode, const ordered_json& record);

// The co-op personal bests of a known preset; empty, without reading the file, for any other id.
ordered_json get_coop_leaderboard_records(const LeaderboardPaths& paths, const LogLine& log,
                                          std::string_view preset_id);

// Merges standings rows into the preset's co-op personal bests of `document`, in memory. False,
// leaving it as it was, for an unknown preset or no rows; a std::invalid_argument when the
// document holds something else where the preset's entry belongs.
bool merge_coop_tournament_standings(ordered_json& document, std::string_view preset_id, const ordered_json& rows);

// Merges standings rows into the preset's co-op personal bests and saves. False, reading and
// writing nothing, for an unknown preset or no rows.
bool record_coop_tournament_standings(const LeaderboardPaths& paths, const LogLine& log, std::string_view preset_id,
                                      const ordered_json& rows);

}  // namespace quelvar::results
