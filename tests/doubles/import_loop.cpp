// Imports portable bundles the way the program does, one generation after another until killed;
// a test kills it at any instant and looks at what the next start finds.
//
//   quelvar-import-loop <user folder> <roaming folder> <first generation> [refused]
//
// Writes "ready\n" before the first import and "<generation>\n" once an import returned, each
// line in a single write, so that a test reading the pipe knows the last whole import. With
// "refused", each generation is first imported with the rename of one of its files refused, so
// that the import puts every file back, and then imported for real: a kill lands in the rollback
// as often as in a commit.
#include <charconv>
#include <iostream>
#include <string>
#include <string_view>

#include <unistd.h>

#include "core/atomic_file_seam.h"
#include "fixtures/import_generations.h"

namespace {

bool tell(const std::string& line) {
    return ::write(STDOUT_FILENO, line.data(), line.size()) == static_cast<ssize_t>(line.size());
}

}  // namespace

int main(int argc, char** argv) {
    long long generation = 0;
    const std::string_view first = argc >= 4 ? std::string_view(argv[3]) : std::string_view();
    const bool refused = argc == 5 && std::string_view(argv[4]) == "refused";
    if ((argc != 4 && !refused) ||
        std::from_chars(first.data(), first.data() + first.size(), generation).ec != std::errc()) {
        std::cerr << "usage: quelvar-import-loop <user folder> <roaming folder> <first generation> [refused]\n";
        return 2;
    }
    namespace seam = quelvar::files::testing;
    const quelvar::testing::ImportedSet set(argv[1], argv[2]);
    // The files whose refused rename undoes the whole import, from the first after the list to the last.
    const auto undoing = set.undoing_all();
    if (!tell("ready\n")) return 1;
    for (;; ++generation) {
        const auto bundle = quelvar::testing::generation_bundle(generation);
        if (refused) {
            const seam::ScopedWriteFailure refuse(seam::FailurePlan::rename_refused().only_for(
                undoing[static_cast<std::size_t>(generation) % undoing.size()]));
            if (set.import(bundle).ok) {
                std::cerr << "import " << generation << " went through a refused rename\n";
                return 1;
            }
        }
        const auto restored = set.import(bundle);
        if (!restored.ok || restored.custom_list != quelvar::progress::CustomListRestoreStatus::restored) {
            std::cerr << "import " << generation << " failed: " << restored.error << '\n';
            return 1;
        }
        if (!tell(std::to_string(generation) + "\n")) return 1;
    }
}
