// The import journal a start finds beside the local profile, and the files around it. The first
// three bytes say which of the seven targets, their staged files and their set-aside copies stand
// in the scratch folder; the rest is the journal, with every "@" standing for that folder so that
// its paths can name the targets. Whatever the journal says, a file outside the seven keeps its
// content, and a journal the start settled is gone.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_temp.h"
#include "services/progress/import_journal.h"

namespace fs = std::filesystem;
namespace progress = quelvar::progress;

namespace {

const std::array<const char*, 7> kTargets = {"list.csv",      "profile.json",  "career.qvsave", "board.json",
                                             "channels.json", "grants.qvsave", "shadow.dat"};
constexpr std::string_view kOutside = "the player's own file\n";

std::string with_folder(std::string_view text, const std::string& folder) {
    std::string out;
    for (const char c : text) {
        if (c == '@')
            out += folder;
        else
            out += c;
    }
    return out;
}

std::string read_all(const fs::path& path) {
    std::string bytes;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char chunk[256];
        std::size_t got = 0;
        while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, got);
        std::fclose(file);
    }
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    static const quelvar::fuzz::ScratchFolder scratch;
    const fs::path root = scratch.root() / "run";
    std::error_code ec;
    fs::remove_all(root, ec);
    const std::uint32_t present = data[0] | (data[1] << 8) | (data[2] << 16);
    std::vector<fs::path> targets;
    for (std::size_t i = 0; i < kTargets.size(); ++i) {
        const fs::path target = root / kTargets[i];
        targets.push_back(target);
        const std::uint32_t bits = present >> (3 * i);
        if (bits & 1) scratch.write(fs::relative(target, scratch.root()), "old\n");
        if (bits & 2) scratch.write(fs::relative(progress::staged_path_of(target), scratch.root()), "new\n");
        if (bits & 4) {
            scratch.write(fs::relative(progress::backup_path_of({target, i == 0}), scratch.root()), "old\n");
        }
    }
    // A file of the player's beside them, with a staged file and a set-aside copy of its own: a
    // journal naming it would rename them over it.
    scratch.write("run/outside.json", kOutside);
    scratch.write("run/outside.json.tmp", "new\n");
    scratch.write("run/outside.json.import-old", "old\n");
    const fs::path journal = progress::import_journal_path(root / kTargets[1]);
    scratch.write("run/progress_import.journal",
                  with_folder(std::string_view(reinterpret_cast<const char*>(data) + 3, size - 3), root.string()));

    const progress::InterruptedImport finished = progress::finish_interrupted_import(journal, targets);
    if (read_all(root / "outside.json") != kOutside) std::abort();
    const bool settled = finished.outcome != progress::InterruptedImport::Outcome::failed;
    if (settled && fs::exists(fs::symlink_status(journal, ec))) std::abort();
    return 0;
}
