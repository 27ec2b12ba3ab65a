#include "services/progress/import_journal.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <set>
#include <system_error>

#include <unistd.h>

#include "core/values.h"

namespace quelvar::progress {
namespace {

using nlohmann::ordered_json;

constexpr std::uintmax_t kMaxJournalBytes = 64 * 1024;

std::string rename_error(const fs::path& from, const fs::path& to, int err) {
    return "cannot rename " + from.string() + " to " + to.string() + ": " + std::strerror(err);
}

// Whether anything stands at the path, a dangling link included.
bool present(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

void sync_folders_of(const std::vector<ReplacedFile>& files) {
    std::set<fs::path> folders;
    for (const auto& file : files) folders.insert(file.target.parent_path());
    for (const auto& folder : folders) files::sync_folder(folder);
}

void remove_dropped_backups(const std::vector<ReplacedFile>& files) {
    for (const auto& file : files) {
        if (file.had_old && !file.keep_backup) ::unlink(backup_path_of(file).c_str());
    }
    sync_folders_of(files);
}

void remove_journal(const fs::path& journal) {
    ::unlink(journal.c_str());
    files::sync_folder(journal.parent_path());
}

// What putting a file back did to it, for the log.
enum class PutBack {
    restored,  // its old content came back from the side
    kept,      // its old content had not left, or had come back before
    removed,   // the import had put it in where none was before: it is gone again
    left_out,  // none was there before and none is there now
    missing,   // its old content is neither at its place nor at the side
};

struct PutBackOutcome {
    PutBack done = PutBack::kept;
    std::optional<std::string> failure;
};

// The file's old content back at its target, its staged file gone; answers what it did. Safe to
// repeat after a kill: an old file no longer at the side is back already (or never left).
PutBackOutcome put_back(const ReplacedFile& file, bool went_in) {
    const fs::path staged = staged_path_of(file.target);
    const fs::path backup = backup_path_of(file);
    PutBackOutcome outcome;
    if (file.had_old) {
        // A file that did not go in holds its old content unless it was moved aside; a kept ".bak"
        // beside it may be an older import's and must not come back over it.
        if ((went_in || !present(file.target)) && present(backup)) {
            outcome.done = PutBack::restored;
            if (const int err = files::rename_replacing(backup, file.target); err != 0) {
                outcome.failure = rename_error(backup, file.target, err);
            }
        } else {
            outcome.done = present(file.target) ? PutBack::kept : PutBack::missing;
        }
    } else if (went_in && present(file.target)) {
        outcome.done = PutBack::removed;
        if (::unlink(file.target.c_str()) != 0 && errno != ENOENT) {
            outcome.failure = "cannot remove " + file.target.string() + ": " + std::strerror(errno);
        }
    } else {
        outcome.done = PutBack::left_out;
    }
    if (present(staged)) ::unlink(staged.c_str());
    return outcome;
}

std::string put_back_text(const fs::path& target, PutBack done) {
    switch (done) {
        case PutBack::restored: return "put back the previous " + target.string();
        case PutBack::kept: return "kept the previous " + target.string();
        case PutBack::removed:
            return "removed " + target.string() + ", which the import had put in where none was before";
        case PutBack::left_out: return "left out " + target.string() + ", which was not there before";
        case PutBack::missing: return "found no previous " + target.string() + " to put back";
    }
    return target.string();
}

// The file's new content at its target, the old one moved aside; answers the failure.
std::optional<std::string> put_in_place(const ReplacedFile& file) {
    const fs::path staged = staged_path_of(file.target);
    if (!present(staged)) return std::nullopt;  // went in before
    if (file.had_old && present(file.target)) {
        const fs::path backup = backup_path_of(file);
        if (const int err = files::rename_replacing(file.target, backup); err != 0) {
            return rename_error(file.target, backup, err);
        }
    }
    if (const int err = files::rename_replacing(staged, file.target); err != 0) {
        return rename_error(staged, file.target, err);
    }
    return std::nullopt;
}

// A journal that sends the start forward, or, with `went_in` (one flag a file), one that sends it
// back: written before a rollback begins, so that a kill during it is undone rather than finished.
std::optional<std::string> journal_text(const std::vector<ReplacedFile>& files, const std::vector<bool>* went_in) {
    ordered_json listed = ordered_json::array();
    for (std::size_t i = 0; i < files.size(); ++i) {
        const ReplacedFile& file = files[i];
        // A path that is not UTF-8 would not come back from the journal as it went in.
        if (!values::is_valid_utf8(file.target.string())) return std::nullopt;
        ordered_json entry = {
            {"path", file.target.string()}, {"keep_backup", file.keep_backup}, {"had_old", file.had_old}};
        if (went_in) entry["went_in"] = bool((*went_in)[i]);
        listed.push_back(std::move(entry));
    }
    ordered_json journal = {{"version", 1}};
    if (went_in) journal["direction"] = "back";
    journal["files"] = std::move(listed);
    return values::dump_json(journal, 2);
}

// Rewrites the journal to send a start back before the first file is put back. When that fails the
// rollback still runs: only a kill during it would then find the journal that sends it forward.
void journal_going_back(const fs::path& journal, const std::vector<ReplacedFile>& files,
                        const std::vector<bool>& went_in) {
    if (const auto text = journal_text(files, &went_in)) std::ignore = files::write_file_atomic(journal, *text);
}

struct Journal {
    std::vector<ReplacedFile> files;
    bool back = false;
    std::vector<bool> went_in;  // only in a journal that goes back
};

// The journal's files, or nothing when it is not one this program wrote for these targets.
std::optional<Journal> read_journal(const fs::path& journal, const std::vector<fs::path>& allowed) {
    const files::ReadOutcome read = files::read_regular_file(journal, kMaxJournalBytes);
    if (!read.bytes) return std::nullopt;
    const auto parsed = values::parse_json_text(*read.bytes, values::Bom::Reject);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    const auto version = parsed->find("version");
    const auto listed = parsed->find("files");
    if (version == parsed->end() || *version != 1 || listed == parsed->end() || !listed->is_array()) {
        return std::nullopt;
    }
    Journal read_back;
    // A journal without a direction is the one written before the first rename.
    if (const auto direction = parsed->find("direction"); direction != parsed->end()) {
        if (*direction != "back") return std::nullopt;
        read_back.back = true;
    }
    std::vector<ReplacedFile>& files = read_back.files;
    std::set<std::string> seen;
    for (const auto& entry : *listed) {
        if (!entry.is_object()) return std::nullopt;
        const auto path = entry.find("path");
        const auto keep = entry.find("keep_backup");
        const auto had_old = entry.find("had_old");
        if (path == entry.end() || !path->is_string() || keep == entry.end() || !keep->is_boolean() ||
            had_old == entry.end() || !had_old->is_boolean()) {
            return std::nullopt;
        }
        const fs::path target = path->get<std::string>();
        // A journal naming any other file, or one twice, would turn the start into a rename of
        // whatever its writer chose.
        if (target.empty() || std::find(allowed.begin(), allowed.end(), target) == allowed.end() ||
            !seen.insert(target.string()).second) {
            return std::nullopt;
        }
        if (read_back.back) {
            const auto went_in = entry.find("went_in");
            if (went_in == entry.end() || !went_in->is_boolean()) return std::nullopt;
            read_back.went_in.push_back(went_in->get<bool>());
        }
        files.push_back({target, keep->get<bool>(), false, false, had_old->get<bool>()});
    }
    return read_back;
}

// The files go in in journal order, each taking its staged file: those that went in are the
// ones before the first staged file still waiting.
std::size_t count_gone_in(const std::vector<ReplacedFile>& files) {
    std::size_t count = 0;
    while (count < files.size() && !present(staged_path_of(files[count].target))) ++count;
    return count;
}

// Whether every file can still go in: those that went in are there, every other one's staged
// file waits. A staged file lost after the first one waiting would leave its old file among new ones.
bool can_go_forward(const std::vector<ReplacedFile>& files, std::size_t gone_in) {
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!present(i < gone_in ? files[i].target : staged_path_of(files[i].target))) return false;
    }
    return true;
}

}  // namespace

fs::path staged_path_of(const fs::path& target) { return target.string() + ".tmp"; }

fs::path backup_path_of(const ReplacedFile& file) {
    return file.target.string() + (file.keep_backup ? ".bak" : ".import-old");
}

fs::path import_journal_path(const fs::path& local_profile_path) {
    return local_profile_path.parent_path() / "progress_import.journal";
}

ReplaceOutcome replace_files_together(const fs::path& journal, std::vector<ReplacedFile> files) {
    for (auto& file : files) file.had_old = present(file.target);
    const auto text = journal_text(files, nullptr);
    if (!text) {
        for (const auto& file : files) ::unlink(staged_path_of(file.target).c_str());
        return {false, "cannot record the import: a progress file path is not UTF-8", {}};
    }
    // The staged files' names must be on disk before the journal that sends a start looking for them.
    sync_folders_of(files);
    if (files::WriteOutcome written = files::write_file_atomic(journal, *text); !written) {
        for (const auto& file : files) ::unlink(staged_path_of(file.target).c_str());
        return {false, written.error, {}};
    }

    ReplaceOutcome outcome{true, {}, {}};
    std::vector<bool> kept_old(files.size(), false);  // optional files put back at once
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (kept_old[i]) continue;
        const auto failure = put_in_place(files[i]);
        if (!failure) continue;
        if (files[i].optional) {
            // Those that only go in with it stay out with it; their staged files go first, so
            // that a kill in between leaves a start a staged file missing, which it undoes.
            for (std::size_t j = i + 1; j < files.size() && files[j].with_previous; ++j) {
                ::unlink(staged_path_of(files[j].target).c_str());
                kept_old[j] = true;
            }
            std::ignore = put_back(files[i], false).failure;
            outcome.kept.push_back({files[i].target, *failure});
            kept_old[i] = true;
            continue;
        }
        std::vector<bool> went_in(files.size(), false);
        for (std::size_t j = 0; j < i; ++j) went_in[j] = !kept_old[j];
        journal_going_back(journal, files, went_in);
        for (std::size_t j = files.size(); j-- > 0;) std::ignore = put_back(files[j], went_in[j]).failure;
        sync_folders_of(files);
        remove_journal(journal);
        return {false, *failure, {}};
    }
    // What was put back stays; nothing of it is left for the clean-up to drop.
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (kept_old[i]) files[i].had_old = false;
    }
    remove_dropped_backups(files);
    remove_journal(journal);
    return outcome;
}

InterruptedImport finish_interrupted_import(const fs::path& journal, const std::vector<fs::path>& allowed_targets) {
    using Outcome = InterruptedImport::Outcome;
    if (!present(journal)) return {};
    auto read = read_journal(journal, allowed_targets);
    if (!read) {
        remove_journal(journal);
        return {Outcome::refused, "Ignored an unusable import journal " + journal.string() + "; no file was changed"};
    }
    const std::vector<ReplacedFile>& files = read->files;
    bool forward = !read->back;
    std::vector<bool> went_in = read->went_in;
    if (forward) {
        const std::size_t gone_in = count_gone_in(files);
        forward = can_go_forward(files, gone_in);
        if (!forward) {
            went_in.assign(files.size(), false);
            for (std::size_t i = 0; i < gone_in; ++i) went_in[i] = true;
            // A kill while this start puts files back must find them going back, not forward.
            journal_going_back(journal, files, went_in);
        }
    }
    std::optional<std::string> failure;
    std::string undone;  // what the undo did, file by file
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::optional<std::string> failed;
        if (forward) {
            failed = put_in_place(files[i]);
        } else {
            PutBackOutcome back = put_back(files[i], went_in[i]);
            undone += (undone.empty() ? "" : "; ") + back.failure.value_or(put_back_text(files[i].target, back.done));
            failed = std::move(back.failure);
        }
        if (failed && !failure) failure = std::move(failed);
    }
    sync_folders_of(files);
    if (failure) {
        if (!forward) return {Outcome::failed, "Could not undo the interrupted progress import: " + undone};
        return {Outcome::failed, "Could not finish the interrupted progress import: " + *failure};
    }
    if (forward) remove_dropped_backups(files);
    remove_journal(journal);
    if (forward) return {Outcome::completed, "Finished the interrupted progress import"};
    return {Outcome::undone, "Undid the interrupted progress import: " + undone};
}

}  // namespace quelvar::progress
