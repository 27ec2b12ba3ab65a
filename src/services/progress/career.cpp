/*
 * Picks which copy of the career to load at start (live file, backup or roaming shadow), repairs
 * the others, and supplies the numbering rules for saving, resetting and importing. Copies are
 * ranked by `save_seq`, and a reset leaves a tombstone record in the shadow that refuses every
 * copy numbered at or below it. recover_career reads the files and passes them to
 * decide_career_recovery, which touches no disk and answers a plan of ordered steps;
 * recover_career then carries the steps out. The order of the steps matters: a bad live file has
 * to be moved aside before the recovered one is written.
 */
#include "services/progress/career.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <system_error>
#include <thread>
#include <tuple>
#include <utility>

#include <sys/stat.h>

#include "config/constants.h"
#include "core/values.h"

namespace quelvar::progress {

namespace {

using Kind = RecoveryStep::Kind;

// Each prefix travels in a step's `failure_prefix`; recover_career puts the error words of the
// failed write behind it.
const std::string kAutoHealFailed = "Failed to auto-heal Roaming shadow mirror: ";
const std::string kLiveWriteFailed = "Failed to write recovered tournament progress: ";

// lstat does not follow links, so a dangling link still counts as something there and its name is
// not taken for free. Every lstat failure answers false, not only a missing file.
bool something_at(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Built in place: a step moved into the list trips a false array-bounds warning of GCC 12.
void add_step(std::vector<RecoveryStep>& steps, Kind kind, std::string text = {}, std::string failure_prefix = {}) {
    // The step is filled in inside the list, so the reference must not outlive the next
    // emplace_back, which may move the storage.
    RecoveryStep& step = steps.emplace_back();
    step.kind = kind;
    step.text = std::move(text);
    step.failure_prefix = std::move(failure_prefix);
}

// The form is YYYYMMDD-HHMMSS, 15 characters of fixed width, so comparing two stamps as text
// compares their times. copy_age and quarantine_progress_file rely on this, and on the stamp's own
// dash being at index 8.
std::string local_time_stamp() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    std::array<char, 32> text{};
    const std::size_t length = std::strftime(text.data(), text.size(), "%Y%m%d-%H%M%S", &parts);
    return std::string(text.data(), length);
}

}  // namespace

// ---------------------------------------------------------------- sequence numbers

std::int64_t sequence_number(const ordered_json& document, std::string_view key) {
    // A document that is no object, a missing or falsy member and a value that is no number all
    // answer 0. A copy without a number can therefore still be loaded, but loses to one with a
    // positive number.
    if (!document.is_object()) return 0;
    const auto it = document.find(std::string(key));
    if (it == document.end() || !values::is_truthy(*it)) return 0;
    return values::to_int(*it).value_or(0);
}

// A negative number counts as 0, so -5 is followed by 1 and 7 by 8.
std::int64_t bump_save_seq(std::int64_t current) { return std::max<std::int64_t>(current, 0) + 1; }

bool is_tombstone_record(const ordered_json& document) {
    if (!document.is_object()) return false;
    const auto it = document.find("tombstone");
    return it != document.end() && values::is_truthy(*it);
}

// The number stands under both keys, so a reader that asks only for `save_seq` also sees how far
// the reset reaches.
ordered_json make_tombstone_record(std::int64_t seq) {
    return {{"tombstone", true}, {"tombstone_seq", seq}, {"save_seq", seq}};
}

// -1 stands for "not known" and covers a failed read as well as a number of 0. It lies below the 0
// that the callers add to their maximum, so an unknown number never decides the result.
std::int64_t known_sequence_number(const ProtectedRead& read, std::string_view key) {
    if (read.status != ProtectedReadStatus::ok || !read.data || !read.data->is_object()) return -1;
    const std::int64_t number = sequence_number(*read.data, key);
    return number == 0 ? -1 : number;
}

// The tombstone has to reach the highest number known, because copies are refused up to and
// including it. With the application at 12, the live file at 14 and the shadow at 9 it becomes 14,
// and the live file's own career is refused.
std::int64_t reset_tombstone_seq(std::int64_t app_save_seq, const ProtectedRead& live, const ProtectedRead& shadow) {
    return std::max({app_save_seq, known_sequence_number(live, "save_seq"),
                     known_sequence_number(live, "tombstone_seq"), known_sequence_number(shadow, "save_seq"),
                     known_sequence_number(shadow, "tombstone_seq"), std::int64_t{0}});
}

ImportSequenceCheck check_import_sequence(std::int64_t app_save_seq, std::int64_t app_tombstone_seq,
                                          const ProtectedRead& live, const ProtectedRead& shadow,
                                          const ordered_json& bundle) {
    // Two limits apply: the bundle must be above the last reset and must not be behind the newest
    // known save. A bundle level with the newest save passes, unless that number is the
    // tombstone's.
    ImportSequenceCheck check;
    check.active_tombstone = std::max({app_tombstone_seq, known_sequence_number(live, "tombstone_seq"),
                                       known_sequence_number(shadow, "tombstone_seq"), std::int64_t{0}});
    // The tombstone is part of this maximum, so the guard is never below it nor below 0.
    check.guard_max_seq = std::max({app_save_seq, known_sequence_number(live, "save_seq"),
                                    known_sequence_number(shadow, "save_seq"), check.active_tombstone});
    if (bundle.is_object()) {
        const auto career = bundle.find("tournament_progress");
        // A career without a usable number counts as 0 here, which an active tombstone blocks.
        if (career != bundle.end()) check.bundle_seq = sequence_number(*career, "save_seq");
    }
    // The reset is tested first, since a bundle at or below the tombstone would mostly fail the
    // rollback test too and get the wrong reason. With tombstone 10 and newest save 12, bundle 10
    // is reset_blocked, 11 is rollback_blocked and 12 passes.
    if (check.active_tombstone > 0 && check.bundle_seq <= check.active_tombstone) {
        check.verdict = ImportSequenceCheck::Verdict::reset_blocked;
        check.log_line = "Blocked import of reset career: bundle save_seq=" + std::to_string(check.bundle_seq) +
                         " <= tombstone_seq=" + std::to_string(check.active_tombstone);
    } else if (check.bundle_seq < check.guard_max_seq) {
        check.verdict = ImportSequenceCheck::Verdict::rollback_blocked;
        check.log_line = "Blocked rollback import: bundle save_seq=" + std::to_string(check.bundle_seq) +
                         " < guard max_seq=" + std::to_string(check.guard_max_seq);
    }
    return check;
}

// ---------------------------------------------------------------- recovery

namespace {

// A copy's file as read, before anything is decoded: `ok` here only says there are bytes.
struct CopyFile {
    // read_copy_file answers a missing file with `return {}` and relies on this default.
    CopyStatus status = CopyStatus::missing;
    std::string bytes;
    std::string read_error;
};

// A device or permission error is retried `attempts` times in all; what the file holds is not.
CopyFile read_copy_file(const fs::path& path, int attempts, std::chrono::milliseconds pause) {
    std::string last_error;
    // An `attempts` of 0 or less still reads once.
    for (int attempt = 1; attempt <= std::max(attempts, 1); ++attempt) {
        ProtectedBytes read = read_protected_bytes(path);
        if (read.bytes) return {CopyStatus::ok, std::move(*read.bytes), {}};
        if (read.status == ProtectedReadStatus::missing) return {};
        // No bytes and no read error on a file that exists means its content was turned down.
        // Reading it again would give the same answer, so it counts as tampered at once.
        if (read.read_error.empty()) return {CopyStatus::tampered, {}, {}};
        last_error = std::move(read.read_error);
        // There is no pause after the last attempt: 3 attempts with 25 ms wait 50 ms at most.
        if (attempt < attempts) std::this_thread::sleep_for(pause);
    }
    return {CopyStatus::unreadable, {}, last_error};
}

// The bytes were already read when this is called, so a status other than ok can only concern what
// they hold and becomes tampered.
CareerCopy copy_of(ProtectedRead read) {
    if (read.status != ProtectedReadStatus::ok) return {CopyStatus::tampered, nullptr, {}};
    return {CopyStatus::ok, std::move(*read.data), {}};
}

// A copy that is missing or unreadable keeps its status and carries null data, which
// sequence_number later reads as 0.
CareerCopy decode_copy(const CopyFile& file) {
    if (file.status != CopyStatus::ok) return {file.status, nullptr, file.read_error};
    return copy_of(decode_protected_json(file.bytes));
}

// All the choice of a copy reads of one that is not loaded: its numbers and its reset's mark.
constexpr std::array<std::string_view, 3> kChoiceMembers = {"save_seq", "tombstone_seq", "tombstone"};

// Stands in for a whole copy where the bytes equal the live file's, which spares a second copy of
// the document. The result serves the choice only; the document to load has to come from the live
// copy.
CareerCopy choice_members_of(const CareerCopy& copy) {
    if (copy.status != CopyStatus::ok || !copy.data.is_object()) return copy;
    CareerCopy kept{copy.status, ordered_json::object(), copy.read_error};
    for (const std::string_view name : kChoiceMembers) {
        // A member that is absent stays absent, so the number and tombstone tests answer as they
        // would on the whole document.
        if (const auto it = copy.data.find(std::string(name)); it != copy.data.end()) kept.data[std::string(name)] = *it;
    }
    return kept;
}

// Exact for a sound file; see peek_protected_members for the others.
CareerCopy peek_choice_members(const CopyFile& file) {
    if (file.status != CopyStatus::ok) return {file.status, nullptr, file.read_error};
    return copy_of(peek_protected_members(file.bytes, kChoiceMembers));
}

// Two files that are missing or unreadable both have empty bytes; without the status test they
// would pass for equal copies.
bool same_bytes(const CopyFile& a, const CopyFile& b) {
    return a.status == CopyStatus::ok && b.status == CopyStatus::ok && a.bytes == b.bytes;
}

}  // namespace

CareerCopy read_career_copy(const fs::path& path, int attempts, std::chrono::milliseconds pause) {
    return decode_copy(read_copy_file(path, attempts, pause));
}

RecoveryPlan decide_career_recovery(const CareerCopy& live, const CareerCopy& backup, const CareerCopy& shadow) {
    RecoveryPlan plan;
    const bool live_ok = live.status == CopyStatus::ok;
    const bool backup_ok = backup.status == CopyStatus::ok;
    const bool shadow_ok = shadow.status == CopyStatus::ok;
    const bool shadow_tombstone = shadow_ok && is_tombstone_record(shadow.data);
    const bool shadow_usable = shadow_ok && !shadow_tombstone;
    if (shadow_ok && shadow.data.is_object()) {
        // Taken before the candidates are judged, because `refused` compares with it. An ordinary
        // career in the shadow may carry this number too, but only a real tombstone record refuses
        // anything.
        plan.tombstone_seq = std::max(plan.tombstone_seq, sequence_number(shadow.data, "tombstone_seq"));
    }
    const std::int64_t local_seq = sequence_number(live.data, "save_seq");
    const std::int64_t roaming_seq = sequence_number(shadow.data, "save_seq");
    const std::int64_t bak_seq = sequence_number(backup.data, "save_seq");
    // A reset's tombstone refuses every copy saved at or before it.
    const auto refused = [&](std::int64_t seq) { return shadow_tombstone && seq <= plan.tombstone_seq; };
    // With a tombstone at 14, a live file at 14 is refused and one at 15 is a candidate.
    const bool live_candidate = live_ok && !refused(local_seq);
    const bool backup_candidate = backup_ok && !refused(bak_seq);

    // The valid copy with the highest number; ties keep the live file, then the shadow.
    CareerSource winner = CareerSource::none;
    std::int64_t best = 0;
    const auto consider = [&](bool candidate, CareerSource source, std::int64_t seq) {
        // The first candidate wins whatever its number, so a lone career numbered 0 is still
        // loaded. After that only a strictly higher number takes over: live 7, shadow 7 and backup
        // 8 give the backup.
        if (candidate && (winner == CareerSource::none || seq > best)) {
            winner = source;
            best = seq;
        }
    };
    consider(live_candidate, CareerSource::live, local_seq);
    consider(shadow_usable, CareerSource::shadow, roaming_seq);
    consider(backup_candidate, CareerSource::backup, bak_seq);

    const bool live_unreadable = live.status == CopyStatus::unreadable;
    const bool shadow_unreadable = shadow.status == CopyStatus::unreadable;
    // The file out of reach may hold a newer career than the one loaded, and a save would write
    // over it. For the same reason the two write helpers below add no step for an unreadable
    // target.
    plan.hold_saves = live_unreadable || shadow_unreadable;
    plan.loaded = winner;
    auto& steps = plan.steps;
    const auto write_live = [&] {
        if (!live_unreadable) add_step(steps, Kind::write_live, {}, kLiveWriteFailed);
    };
    const auto write_shadow = [&](std::string done, std::string failed) {
        if (!shadow_unreadable) add_step(steps, Kind::write_shadow, std::move(done), std::move(failed));
    };
    const auto quarantine_tampered_live = [&] {
        if (live.status == CopyStatus::tampered) add_step(steps, Kind::quarantine_live);
    };
    // Quarantining renames the live file, so this has to be added before any write_live step; the
    // other way round the recovered career would be moved away.
    const auto refuse_live = [&] {
        add_step(steps, Kind::log,
                 ("Blocked resurrection of wiped career via manual file drop (local_seq=" + std::to_string(local_seq) +
                  " <= tombstone=" + std::to_string(plan.tombstone_seq) + ")"));
        add_step(steps, Kind::quarantine_live);
    };
    const auto refuse_backup = [&] {
        add_step(steps, Kind::log,
                 ("Blocked resurrection of wiped career via .bak file (bak_seq=" + std::to_string(bak_seq) +
                  " <= tombstone=" + std::to_string(plan.tombstone_seq) + ")"));
        add_step(steps, Kind::quarantine_backup);
    };
    // The plan keeps the highest tombstone number seen in the copies passed here, so an older copy
    // cannot lower it.
    const auto tombstone_of = [&](const CareerCopy& copy) {
        plan.tombstone_seq = std::max(plan.tombstone_seq, sequence_number(copy.data, "tombstone_seq"));
    };

    switch (winner) {
        case CareerSource::live:
            tombstone_of(live);
            if (shadow_usable) {
                tombstone_of(shadow);
                // The shadow cannot be ahead here, or it would have won. What is left is a lagging
                // shadow, which is rewritten, or an equal one, which needs no step.
                if (local_seq > roaming_seq) {
                    plan.row = "A2";
                    write_shadow({}, kAutoHealFailed);
                } else {
                    plan.row = "A3";
                }
            } else {
                // The shadow may be a tombstone that the live file outnumbers. The career then
                // replaces it, while the plan still carries the tombstone's number.
                plan.row = "C2";
                write_shadow("Roaming shadow mirror missing/tampered/tombstone; auto-healed from verified Local save",
                             kAutoHealFailed);
            }
            break;
        case CareerSource::shadow:
            tombstone_of(shadow);
            // A valid live file that lost is merely older and is overwritten in place. In row B it
            // is missing, tampered or unreadable, and only a tampered one is set aside first.
            if (live_ok) {
                plan.row = "A1";
                tombstone_of(live);
                write_live();
                add_step(
                    steps, Kind::log,
                    ("Anti-Rollback: Outdated local save (seq " + std::to_string(local_seq) + " < " +
                     std::to_string(roaming_seq) + "); silently restored latest verified state from Roaming shadow"));
            } else {
                plan.row = "B";
                quarantine_tampered_live();
                write_live();
                add_step(steps, Kind::log,
                         ("Local tournament progress missing/tampered; auto-recovered from Roaming shadow mirror"));
            }
            break;
        case CareerSource::backup:
            // The backup is newer than every other valid copy: the live file was lost or refused,
            // or a shadow that lagged behind it would otherwise roll the career back.
            if (live_ok && refused(local_seq)) {
                plan.row = "C3";
                refuse_live();
            } else {
                // A valid but older live file gives A4, a shadow that is valid but older gives B2,
                // and D1 is left when neither can be used. Live 5, shadow 6 and backup 8 end in
                // A4.
                plan.row = live_ok ? "A4" : shadow_usable ? "B2" : "D1";
                quarantine_tampered_live();
            }
            tombstone_of(backup);
            write_live();
            write_shadow({}, "Failed to seed Roaming shadow mirror from .bak: ");
            add_step(steps, Kind::log, "Tournament progress recovered from .bak backup");
            break;
        case CareerSource::none:
            // A valid live file that did not win must have been refused, so the shadow holds a
            // tombstone here.
            if (live_ok) {
                plan.row = "C1";
                refuse_live();
                // Numbering goes on from the tombstone: bump_save_seq turns 14 into 15, which the
                // tombstone no longer refuses.
                plan.save_seq = plan.tombstone_seq;
                break;
            }
            quarantine_tampered_live();
            // As with the live file, a valid backup that did not win was refused by the tombstone,
            // so the D2 branch follows.
            if (backup_ok) refuse_backup();
            if (shadow_tombstone) {
                plan.row = "D2";
                plan.save_seq = plan.tombstone_seq;
                add_step(steps, Kind::log,
                         ("Clean career startup after in-app reset: active tombstone guard at seq " +
                          std::to_string(plan.tombstone_seq)));
            } else if (live.status == CopyStatus::missing && shadow.status == CopyStatus::missing) {
                // Neither main copy exists, which is taken for a first start: no steps and no
                // notice of a loss.
                plan.row = "D3";
            } else if (live_unreadable || shadow_unreadable || backup.status == CopyStatus::unreadable) {
                // Not lost, only out of reach for now: nothing is refused, deleted or started afresh on disk.
                plan.row = "U";
                // Set again because an unreadable backup alone does not set it above.
                plan.hold_saves = true;
                add_step(steps, Kind::log,
                         ("Tournament progress could not be read; files left untouched and saving "
                          "paused until the next start"));
            } else {
                // Reached only when nothing can be loaded and the live file or the shadow is
                // tampered, so there was a career and the player is told of its loss. The shadow
                // is deleted as it holds nothing usable.
                plan.row = "D4";
                plan.reset_notice = true;
                add_step(steps, Kind::delete_shadow);
                add_step(
                    steps, Kind::log,
                    ("Tournament progress lost (all live and backup files missing/corrupt); reset to fresh state"));
            }
            break;
    }
    // Row U already logs its own line about the pause.
    if (plan.hold_saves && plan.row != "U") {
        add_step(steps, Kind::log, "A progress file could not be read; saving paused until the next start");
    }
    return plan;
}

CareerRecovery recover_career(const CareerFiles& files, const LogLine& log) {
    constexpr int kAttempts = 3;
    constexpr std::chrono::milliseconds kPause(25);
    // Every copy is read, but only the live file is decoded whole up front. A save leaves the
    // same bytes in the shadow, which then holds the same document. Of the backup, which is
    // loaded only when it beats both, the choice needs no more than its numbers, read past the
    // rest; it is decoded whole, and the choice made again, whenever the choice would act on it:
    // to load it, or when nothing is loaded and a reset's mark may refuse it.
    const CopyFile live_file = read_copy_file(files.live_read, kAttempts, kPause);
    const CopyFile backup_file = read_copy_file(files.backup(), kAttempts, kPause);
    const CopyFile shadow_file = read_copy_file(files.shadow, kAttempts, kPause);
    CareerCopy live = decode_copy(live_file);
    // Equal bytes decode to the same document, so a shadow or backup that matches the live file is
    // not decoded again.
    const bool shadow_is_live = same_bytes(shadow_file, live_file);
    const bool backup_is_live = same_bytes(backup_file, live_file);
    CareerCopy shadow = shadow_is_live ? choice_members_of(live) : decode_copy(shadow_file);
    CareerCopy backup = backup_is_live ? choice_members_of(live) : peek_choice_members(backup_file);
    for (const CareerCopy* copy : {&live, &backup, &shadow}) {
        if (copy->status == CopyStatus::unreadable) log("Progress file could not be read: " + copy->read_error);
    }

    CareerRecovery recovery;
    recovery.plan = decide_career_recovery(live, backup, shadow);
    const bool acts_on_backup =
        recovery.plan.loaded == CareerSource::backup || recovery.plan.loaded == CareerSource::none;
    // The peek is exact only for a sound file, so the backup may turn out tampered once decoded
    // whole. With live at 7 and a backup that peeks as 9 but fails to decode, the second decision
    // drops the backup and loads the live file.
    if (acts_on_backup && !backup_is_live && backup.status == CopyStatus::ok) {
        backup = decode_copy(backup_file);
        recovery.plan = decide_career_recovery(live, backup, shadow);
    }
    switch (recovery.plan.loaded) {
        case CareerSource::live: recovery.document = std::move(live.data); break;
        // A copy that matched the live file was cut down to the members of the choice, so its
        // document is taken from `live`.
        case CareerSource::backup: recovery.document = backup_is_live ? live.data : std::move(backup.data); break;
        case CareerSource::shadow: recovery.document = shadow_is_live ? live.data : std::move(shadow.data); break;
        case CareerSource::none: break;
    }
    // Steps run in the order they were planned, and a failed one is logged without stopping the
    // rest.
    for (const RecoveryStep& step : recovery.plan.steps) {
        switch (step.kind) {
            case Kind::log: log(step.text); break;
            case Kind::quarantine_live: quarantine_progress_file(files.live_read, log); break;
            case Kind::quarantine_backup: quarantine_progress_file(files.backup(), log); break;
            case Kind::write_live:
                // A document is present here, since write steps are planned only when a copy was
                // chosen. The career goes to `live`, while reading and quarantine use `live_read`.
                if (const auto written = write_protected_json(files.live, *recovery.document, false); !written) {
                    log(step.failure_prefix + written.error);
                    recovery.live_write_failed = true;
                }
                break;
            case Kind::write_shadow:
                if (const auto written = write_pipeline_shadow(files.shadow, *recovery.document); !written) {
                    log(step.failure_prefix + written.error);
                } else if (!step.text.empty()) {
                    log(step.text);
                }
                break;
            case Kind::delete_shadow: std::ignore = delete_pipeline_shadow(files.shadow); break;
        }
    }
    return recovery;
}

namespace {

// Where a quarantined copy stands among its siblings: the plain name was the first, then come
// the time stamps, then the counter that tells copies of one second apart ("-10" after "-9").
using CopyAge = std::tuple<int, std::string, long long>;

// Expects a name that quarantined_copies let through: the plain name itself, or the plain name, a
// dot and more text.
CopyAge copy_age(const std::string& plain_name, const fs::path& copy) {
    const std::string file = copy.filename().string();
    if (file == plain_name) return {0, {}, 0};
    std::string stamp = file.substr(plain_name.size() + 1);
    // A stamp without a counter is the first of its second, and name_for leaves the 1 out
    // likewise.
    long long counter = 1;
    // The dash at index 8 belongs to the stamp itself. In YYYYMMDD-HHMMSS-10 the last dash is at
    // 15, so 10 becomes the counter and the stamp is cut back to 15 characters.
    if (const auto dash = stamp.rfind('-'); dash != std::string::npos && dash > 8) {
        if (const auto number = values::parse_int(stamp.substr(dash + 1))) {
            counter = *number;
            stamp.resize(dash);
        }
    }
    return {1, std::move(stamp), counter};
}

}  // namespace

// Renames the file within its own folder and then trims the oldest copies. The new name has to
// sort as the newest, or the trimming below could remove the copy just made.
void quarantine_progress_file(const fs::path& path, const LogLine& log) {
    if (!something_at(path)) return;
    const std::string plain_name = path.filename().string() + ".invalid";
    const std::vector<fs::path> before = quarantined_copies(path);
    fs::path target = path.string() + ".invalid";
    // Once any copy exists the plain name is not used again, even if it is free, because copy_age
    // ranks it as the oldest.
    if (!before.empty() || something_at(target)) {
        // Always after the newest copy, even where older ones were removed or the clock went back.
        std::string stamp = local_time_stamp();
        long long counter = 1;
        if (!before.empty()) {
            const auto [kind, newest_stamp, newest_counter] = copy_age(plain_name, before.back());
            // A newest stamp equal to or later than the present one is reused with the next
            // counter: after STAMP-3 comes STAMP-4, also when the clock has been set back.
            if (kind == 1 && newest_stamp >= stamp) {
                stamp = newest_stamp;
                counter = newest_counter + 1;
            }
        }
        const auto name_for = [&](long long n) {
            return fs::path(path.string() + ".invalid." + stamp + (n > 1 ? "-" + std::to_string(n) : ""));
        };
        // A rename would replace a file already at the target, so the counter goes up until the
        // name is free.
        for (target = name_for(counter); something_at(target);) target = name_for(++counter);
    }
    std::error_code error;
    fs::rename(path, target, error);
    if (error) {
        log("Failed to quarantine rejected progress file: " + error.message());
        return;
    }
    // A file that keeps breaking would otherwise leave a copy at every start.
    const std::vector<fs::path> copies = quarantined_copies(path);
    // The list runs from oldest to newest, so this removes from the front until the limit is met.
    // Adding on the left avoids a subtraction that would wrap round when there are fewer copies
    // than the limit.
    for (std::size_t i = 0; i + MAX_QUARANTINED_COPIES < copies.size(); ++i) {
        fs::remove(copies[i], error);
        if (error) log("Failed to remove an old quarantined copy " + copies[i].string() + ": " + error.message());
    }
}

std::vector<fs::path> quarantined_copies(const fs::path& path) {
    std::vector<fs::path> copies;
    const std::string name = path.filename().string() + ".invalid";
    std::error_code error;
    // A bare file name has an empty parent path, which cannot be opened as a folder, so "." takes
    // its place. An error ends the walk and leaves the copies found so far.
    for (fs::directory_iterator it(path.parent_path().empty() ? fs::path(".") : path.parent_path(), error), end;
         !error && it != end; it.increment(error)) {
        const std::string candidate = it->path().filename().string();
        // The dot keeps out names that merely begin alike, such as one ending in ".invalidated".
        if (candidate == name || candidate.starts_with(name + ".")) copies.push_back(it->path());
    }
    // Oldest first is what quarantine_progress_file builds on: it takes the last entry as the
    // newest and trims from the front.
    std::sort(copies.begin(), copies.end(),
              [&name](const fs::path& a, const fs::path& b) { return copy_age(name, a) < copy_age(name, b); });
    return copies;
}

// ---------------------------------------------------------------- saving

CareerWrite write_career(const CareerFiles& files, const ordered_json& document) {
    // Both copies hold the same bytes: encoding the career once halves what a save costs the UI thread.
    const ProtectedEncode encoded = encode_protected_json(document);
    // A career that cannot be encoded leaves both files untouched.
    if (!encoded.bytes) return {{false, encoded.error}, std::nullopt};
    CareerWrite written{write_protected_bytes(files.live, *encoded.bytes, true), std::nullopt};
    // The shadow is written only after the live file went in, so a failed save does not put the
    // shadow ahead of it. An empty `shadow` in the answer means that its write was not tried.
    if (written.live.ok) written.shadow = write_protected_bytes(files.shadow, *encoded.bytes, false);
    return written;
}

std::string effective_player_name(std::string_view name) {
    std::string text(name);
    std::replace(text.begin(), text.end(), '\r', ' ');
    std::replace(text.begin(), text.end(), '\n', ' ');
    // Trimming comes last, because the cut can leave a blank at the end. Leading blanks therefore
    // count towards the limit, and a name of blanks only comes out empty.
    return values::trim(values::truncate_code_points(text, config::MAX_NICKNAME_LENGTH));
}

// ---------------------------------------------------------------- reset

CareerWipe wipe_career_files(const CareerFiles& files, const fs::path& grants_file, std::int64_t app_save_seq,
                             const LogLine& log) {
    CareerWipe wipe;
    // The numbers are read before anything is deleted, since the files about to go are where they
    // stand.
    wipe.tombstone_seq =
        reset_tombstone_seq(app_save_seq, read_protected_json(files.live), read_pipeline_shadow(files.shadow));
    std::vector<fs::path> doomed = {files.live, files.backup()};
    for (const fs::path& copy : quarantined_copies(files.live)) doomed.push_back(copy);
    doomed.push_back(files.load_failure_copy());
    for (const fs::path& file : doomed) {
        std::error_code ignored;
        // A file that cannot be removed does not stop the reset. A live file whose number was read
        // above is covered by the tombstone, so the next start refuses it.
        fs::remove(file, ignored);
    }

    // The tombstone overwrites the shadow, so a single write both removes the old career there and
    // leaves the mark.
    const auto written = write_pipeline_shadow(files.shadow, make_tombstone_record(wipe.tombstone_seq));
    wipe.tombstone_written = written.ok;
    if (!written) {
        wipe.error = written.error;
        log("Failed to write Roaming tombstone on reset: " + written.error);
        // A shadow left holding the wiped career would bring it back at the next start: without
        // the tombstone, no shadow at all is the next best thing.
        std::ignore = delete_pipeline_shadow(files.shadow);
        // Looks at the disk rather than at the answer of the delete: what counts is whether a
        // shadow is still there for the next start to find.
        wipe.wipe_incomplete = something_at(files.shadow);
    }
    std::error_code ignored;
    // The grants are removed whether or not the tombstone could be written.
    fs::remove(grants_file, ignored);
    return wipe;
}

}  // namespace quelvar::progress
