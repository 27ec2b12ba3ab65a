#pragma once
// The career save on disk: the live file with its one-behind backup and the roaming shadow,
// the sequence numbers that tell a newer copy from an older one and refuse a career wiped by a
// reset, the choice of the copy to load at start-up, the reset's wipe and the import's guards.
// The decisions are plain functions over what was read; the file work around them reports
// through a log callback and answers outcomes. Touches no window and no application state.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/atomic_file.h"
#include "services/progress/storage.h"

namespace quelvar::progress {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

using LogLine = std::function<void(const std::string&)>;

// Where the three copies of the career live.
struct CareerFiles {
    fs::path live_read;  // where the live file is read (the legacy install-folder path when only that exists)
    fs::path live;       // where it is written
    fs::path shadow;     // the roaming shadow
    fs::path backup() const { return live.string() + ".bak"; }
    fs::path load_failure_copy() const { return live.string() + ".loadfail"; }
};

// ---------------------------------------------------------------- sequence numbers

// The whole number stored under `key` of a document; 0 when it is missing, empty or no number.
std::int64_t sequence_number(const ordered_json& document, std::string_view key);
// The number after `current` for the next save: one above the larger of it and 0.
std::int64_t bump_save_seq(std::int64_t current);
// A reset's mark in the shadow: an object whose "tombstone" is true.
bool is_tombstone_record(const ordered_json& document);
ordered_json make_tombstone_record(std::int64_t seq);
// A number of a read copy as the reset and the import count it: -1 unless the read is "ok",
// the document is an object and the number is not missing, empty or 0.
std::int64_t known_sequence_number(const ProtectedRead& read, std::string_view key);
// The number a reset writes into its tombstone: the largest of the application's `save_seq`,
// both numbers of the live file and of the shadow, and 0.
std::int64_t reset_tombstone_seq(std::int64_t app_save_seq, const ProtectedRead& live, const ProtectedRead& shadow);

// Whether a bundle's career may replace the one known here.
struct ImportSequenceCheck {
    enum class Verdict { accepted, reset_blocked, rollback_blocked };
    Verdict verdict = Verdict::accepted;
    std::int64_t bundle_seq = 0;
    std::int64_t active_tombstone = 0;
    std::int64_t guard_max_seq = 0;
    std::string log_line;  // why it was refused; empty when accepted
};
ImportSequenceCheck check_import_sequence(std::int64_t app_save_seq, std::int64_t app_tombstone_seq,
                                          const ProtectedRead& live, const ProtectedRead& shadow,
                                          const ordered_json& bundle);

// ---------------------------------------------------------------- recovery at start-up

// A copy as recovery sees it. `unreadable` is a file the system would not let us read even after
// a few tries: nothing is known of its content, so it is neither trusted nor refused.
enum class CopyStatus { ok, missing, tampered, unreadable };
struct CareerCopy {
    CopyStatus status = CopyStatus::missing;
    ordered_json data;  // the document when ok
    std::string read_error;
};
// Reads a protected copy; a device or permission error is retried `attempts` times in all.
CareerCopy read_career_copy(const fs::path& path, int attempts = 3,
                            std::chrono::milliseconds pause = std::chrono::milliseconds(25));

enum class CareerSource { none, live, backup, shadow };

// One action of a recovery, carried out in order.
struct RecoveryStep {
    enum class Kind { log, quarantine_live, quarantine_backup, write_live, write_shadow, delete_shadow };
    Kind kind = Kind::log;
    std::string text;            // log: the line; write_shadow: the line after a good write (may be empty)
    std::string failure_prefix;  // write_live, write_shadow: the line's start when the write fails
    bool operator==(const RecoveryStep&) const = default;
};

struct RecoveryPlan {
    std::string row;  // the decision's name in the recovery table ("A1" ... "D4"), for the log and the tests
    CareerSource loaded = CareerSource::none;
    std::vector<RecoveryStep> steps;  // writes put the loaded document where they say
    std::int64_t tombstone_seq = 0;
    std::optional<std::int64_t> save_seq;  // set when nothing is loaded after a reset
    bool reset_notice = false;             // every copy was lost: tell the player once
    // A copy could not be read at all: it may hold a newer career or a reset's mark, so nothing
    // is written over it and the application keeps from saving until it starts again.
    bool hold_saves = false;
};

// Picks the copy to load: the live file, its backup or the shadow, whichever valid copy has the
// highest `save_seq` and is not refused by a reset's tombstone (ties keep the live file, then
// the shadow); writes it back where a copy was missing, older or refused; quarantines refused
// files. A copy that could not be read is never quarantined, deleted or written over.
RecoveryPlan decide_career_recovery(const CareerCopy& live, const CareerCopy& backup, const CareerCopy& shadow);

struct CareerRecovery {
    RecoveryPlan plan;
    std::optional<ordered_json> document;  // what to load
    bool live_write_failed = false;        // a write-back to the live path failed (logged)
};
// Reads the three copies, decides and carries the plan out, logging every decision.
CareerRecovery recover_career(const CareerFiles& files, const LogLine& log);

// How many quarantined copies of one file are kept; the oldest beyond that are removed.
inline constexpr std::size_t MAX_QUARANTINED_COPIES = 5;

// Moves a refused file aside as "<path>.invalid"; when that name is taken, under a time-stamped
// name beside it, so an earlier quarantined copy is never replaced, then removes the oldest
// copies beyond MAX_QUARANTINED_COPIES. Failures are logged.
void quarantine_progress_file(const fs::path& path, const LogLine& log);
// Every quarantined copy of `path` ("<path>.invalid" and its time-stamped siblings), oldest first.
std::vector<fs::path> quarantined_copies(const fs::path& path);

// ---------------------------------------------------------------- saving

struct [[nodiscard]] CareerWrite {
    files::WriteOutcome live;
    std::optional<files::WriteOutcome> shadow;  // only tried once the live file was written
    explicit operator bool() const { return live.ok; }
};
// The live file with its backup, then the shadow.
CareerWrite write_career(const CareerFiles& files, const ordered_json& document);

// The player name a save writes: line breaks turned into blanks, cut to 30 characters, trimmed.
std::string effective_player_name(std::string_view name);

// ---------------------------------------------------------------- reset

struct CareerWipe {
    std::int64_t tombstone_seq = 0;
    bool tombstone_written = false;
    // The tombstone could not be written, and the shadow, which may still hold the wiped career,
    // could not be removed either: the next start would bring the career back.
    bool wipe_incomplete = false;
    std::string error;  // the failed tombstone write's words
};
// Deletes the live file, its backup and quarantined copies and the grants file, and puts the
// tombstone into the shadow (or, when that fails, deletes the shadow).
CareerWipe wipe_career_files(const CareerFiles& files, const fs::path& grants_file, std::int64_t app_save_seq,
                             const LogLine& log);

}  // namespace quelvar::progress
