// Imports portable bundles the way the program does, one generation after another until killed;
// a test kills it at any instant and looks at what the next start finds.
//
//   quelvar-import-loop <user folder> <roaming folder> <first generation>
//
// Writes "ready\n" before the first import and "<generation>\n" once an import returned, each
// line in a single write, so that a test reading the pipe knows the last whole import.
#include <charconv>
#include <iostream>
#include <string>
#include <string_view>

#include <unistd.h>

#include "fixtures/import_generations.h"

namespace {

bool tell(const std::string& line) {
    return ::write(STDOUT_FILENO, line.data(), line.size()) == static_cast<ssize_t>(line.size());
}

}  // namespace

int main(int argc, char** argv) {
    long long generation = 0;
    const std::string_view first = argc == 4 ? std::string_view(argv[3]) : std::string_view();
    if (argc != 4 || std::from_chars(first.data(), first.data() + first.size(), generation).ec != std::errc()) {
        std::cerr << "usage: quelvar-import-loop <user folder> <roaming folder> <first generation>\n";
        return 2;
    }
    const quelvar::testing::ImportedSet set(argv[1], argv[2]);
    if (!tell("ready\n")) return 1;
    for (;; ++generation) {
        const auto restored = set.import(quelvar::testing::generation_bundle(generation));
        if (!restored.ok || restored.custom_list != quelvar::progress::CustomListRestoreStatus::restored) {
            std::cerr << "import " << generation << " failed: " << restored.error << '\n';
            return 1;
        }
        if (!tell(std::to_string(generation) + "\n")) return 1;
    }
}
