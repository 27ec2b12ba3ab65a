#pragma once
// Putting a set of staged files in place as one step that a kill cannot split: a journal naming
// them is written (atomically) before the first rename, and the next start finishes or undoes
// what a killed import left, before anything reads those files.
#include <filesystem>
#include <string>
#include <vector>

#include "core/atomic_file.h"

namespace quelvar::progress {

namespace fs = std::filesystem;

// One file an import replaces. Its new content waits in "<target>.tmp"; the file it replaces is
// moved aside first, to "<target>.bak" when that backup is the player's to keep, else to
// "<target>.import-old", which goes once the import is through.
struct ReplacedFile {
    fs::path target;
    bool keep_backup = false;
    // A file whose failed rename is undone alone while the others still go in (the custom list
    // and the roaming shadow); any other failure undoes them all. Not journaled: a start only
    // ever finishes or undoes what the journal names.
    bool optional = false;
    // Goes in only when the optional file before it does (the list mode with its list); not
    // journaled either.
    bool with_previous = false;
    bool had_old = false;  // filled in by the commit
};

fs::path staged_path_of(const fs::path& target);
fs::path backup_path_of(const ReplacedFile& file);

// Where an import keeps its journal: beside the local profile.
fs::path import_journal_path(const fs::path& local_profile_path);

// An optional file that kept its old content, and why.
struct KeptFile {
    fs::path target;
    std::string error;
};

// What a commit did: not ok when a file that is not optional could not be put in place, and
// then every file is as it was; `kept` names the optional files that could not go in.
struct [[nodiscard]] ReplaceOutcome {
    bool ok = false;
    std::string error;
    std::vector<KeptFile> kept;
};

// Every file is staged already (written and synced). Journals them, renames each over its
// target in order, then removes the journal and the backups that are not kept. A refused rename
// first turns the journal around (a kill while the files go back leaves them going back).
ReplaceOutcome replace_files_together(const fs::path& journal, std::vector<ReplacedFile> files);

// What the start found. `log_line` is empty when there was no journal.
struct InterruptedImport {
    enum class Outcome { none, completed, undone, refused, failed };
    Outcome outcome = Outcome::none;
    std::string log_line;
};

// Finishes an import a kill interrupted: forward when every named file can still be put in
// place, else back to the old files; either way every file ends up from the same side. A journal
// that cannot be read, or names a file outside `allowed_targets`, is refused: nothing is renamed
// and the journal goes. A step that fails keeps the journal, for the next start to try again.
InterruptedImport finish_interrupted_import(const fs::path& journal, const std::vector<fs::path>& allowed_targets);

}  // namespace quelvar::progress
