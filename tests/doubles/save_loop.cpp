// Saves numbered careers with a backup, one after another until killed, the way the program
// saves a career; a test kills it at any instant and looks at what the crash left.
//
//   quelvar-save-loop <save-file> <first number>
//
// Writes "ready\n" before the first save and "<number>\n" once a save has answered ok, each
// line in a single write, so that a test reading the pipe knows the last finished save.
#include <charconv>
#include <iostream>
#include <string>
#include <string_view>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "services/progress/storage.h"

namespace progress = quelvar::progress;

namespace {

bool tell(const std::string& line) {
    return ::write(STDOUT_FILENO, line.data(), line.size()) == static_cast<ssize_t>(line.size());
}

}  // namespace

int main(int argc, char** argv) {
    long long number = 0;
    const std::string_view first = argc == 3 ? std::string_view(argv[2]) : std::string_view();
    if (argc != 3 || std::from_chars(first.data(), first.data() + first.size(), number).ec != std::errc()) {
        std::cerr << "usage: quelvar-save-loop <save-file> <first number>\n";
        return 2;
    }
    // Large enough that a save spends a while writing, as a long career does.
    std::string history;
    for (int lap = 0; lap < 400; ++lap) history += "lap " + std::to_string(lap) + " at Nürburgring; ";
    if (!tell("ready\n")) return 1;
    for (;; ++number) {
        const nlohmann::ordered_json career{{"number", number}, {"nickname", "Jürgen Øster"}, {"history", history}};
        if (const auto written = progress::write_protected_json(argv[1], career, true); !written) {
            std::cerr << "save " << number << " failed: " << written.error << '\n';
            return 1;
        }
        if (!tell(std::to_string(number) + "\n")) return 1;
    }
}
