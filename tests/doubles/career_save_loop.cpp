// Saves a long career the way the program does (the live file with its backup, then the roaming
// shadow), one save after another until killed; a test kills it at any instant and loads what the
// crash left.
//
//   quelvar-career-save-loop <user folder> <roaming folder> <first save_seq>
//
// Writes "ready\n" before the first save and "<save_seq>\n" once both files of a save were
// written, each line in a single write, so that a test reading the pipe knows the last whole save.
#include <charconv>
#include <iostream>
#include <string>
#include <string_view>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "services/progress/career.h"

namespace progress = quelvar::progress;
using nlohmann::ordered_json;

namespace {

bool tell(const std::string& line) {
    return ::write(STDOUT_FILENO, line.data(), line.size()) == static_cast<ssize_t>(line.size());
}

// Three presets with a finished tournament and its stages each: a career of a few dozen kilobytes.
ordered_json career_records() {
    ordered_json records = ordered_json::object();
    for (const char* preset : {"beginner", "amateur", "pro"}) {
        ordered_json stages = ordered_json::array();
        for (int stage = 1; stage <= 40; ++stage) {
            stages.push_back({{"stage", stage},
                              {"position", stage % 10 + 1},
                              {"points", 15 - stage % 10},
                              {"time", 93.5 + stage},
                              {"restarts", stage % 3},
                              {"car", "ks_abarth500"},
                              {"track", "Nürburgring"}});
        }
        records[preset] = {{"name", "Jürgen Øster"},
                           {"points", 120},
                           {"stage_results", stages},
                           {"last_completed_tournament", {{"score", 120}, {"stage_results", stages}}}};
    }
    return records;
}

}  // namespace

int main(int argc, char** argv) {
    long long seq = 0;
    const std::string_view first = argc == 4 ? std::string_view(argv[3]) : std::string_view();
    if (argc != 4 || std::from_chars(first.data(), first.data() + first.size(), seq).ec != std::errc()) {
        std::cerr << "usage: quelvar-career-save-loop <user folder> <roaming folder> <first save_seq>\n";
        return 2;
    }
    const std::string live = std::string(argv[1]) + "/tournament_progress.qvsave";
    const progress::CareerFiles files{live, live, std::string(argv[2]) + "/pipeline_state.dat"};
    const ordered_json records = career_records();
    if (!tell("ready\n")) return 1;
    for (;; ++seq) {
        const ordered_json career{{"name", "Jürgen Øster"},
                                  {"save_seq", seq},
                                  {"tombstone_seq", 0},
                                  {"selected_preset", "pro"},
                                  {"preset_progress", records}};
        const progress::CareerWrite written = progress::write_career(files, career);
        if (!written.live.ok) {
            std::cerr << "save " << seq << " failed: " << written.live.error << '\n';
            return 1;
        }
        if (!tell(std::to_string(seq) + "\n")) return 1;
    }
}
