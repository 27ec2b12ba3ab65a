// What a text from outside costs to show, against the same widget with a short text, offscreen on
// a full HD screen: every case of the widgets' files (outside_texts_*.cpp), each long text in turn
// with the short one for `--runs N` rounds (7 by default), both timed as the window thread's
// processor time in the same round; the ratio is the median of the rounds' ratios. Then the peak
// memory the long text adds: the process's peak resident size is reset before one more step
// with it, and what it reached is compared with the resident size before:
//   <case>, <length> <shape>: N ms over N ms  ratio X (goal <= G)  peak +N MB
// `--only <text>` runs the cases whose name holds it. Run by hand: build the target
// quelvar_bench_outside_texts.
#include <time.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <QApplication>

#include "alternated_runs.h"
#include "fixtures/outside_texts.h"
#include "outside_texts.h"

namespace quelvar::bench {

std::vector<OutsideTextCase>& outside_text_cases() {
    static std::vector<OutsideTextCase> cases;
    return cases;
}

OutsideTextRegistration::OutsideTextRegistration(std::function<std::vector<OutsideTextCase>()> make) {
    for (OutsideTextCase& one : make()) outside_text_cases().push_back(std::move(one));
}

}  // namespace quelvar::bench

namespace {

double thread_cpu_ms() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// A line of /proc/self/status in kB ("VmRSS", "VmHWM").
long status_kb(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string head = std::string(key) + ":";
    while (std::getline(status, line))
        if (line.rfind(head, 0) == 0) return std::stol(line.substr(head.size()));
    return 0;
}

// Writing 5 to clear_refs starts the peak resident size again from the resident size now.
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The offscreen platform says, for every window shown, what it cannot do for it: noise between
// the lines this prints.
void quiet_platform(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(QStringLiteral("This plugin does not support"))) return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

double timed(const std::function<void()>& step) {
    const double start = thread_cpu_ms();
    step();
    return thread_cpu_ms() - start;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = quelvar::bench::runs_from(argc, argv, 7);
    std::string only;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--only") == 0) only = argv[i + 1];
    qInstallMessageHandler(quiet_platform);
    quelvar::testing::ensure_full_hd_screen();

    for (const quelvar::bench::OutsideTextCase& one : quelvar::bench::outside_text_cases()) {
        if (!only.empty() && one.name.find(only) == std::string::npos) continue;
        for (const int length : one.long_lengths) {
            for (const std::string& shape : one.shapes) {
                const QString long_text = quelvar::testing::outside_text(shape, length);
                const std::function<void()> short_step = one.prepare(one.short_text);
                const std::function<void()> long_step = one.prepare(long_text);
                short_step();  // the first run pays for fonts and caches both share
                long_step();
                std::vector<double> shorts, longs;
                for (int round = 0; round < runs; ++round) {
                    // Each goes first in every other round.
                    if (round % 2 == 0) {
                        shorts.push_back(timed(short_step));
                        longs.push_back(timed(long_step));
                    } else {
                        longs.push_back(timed(long_step));
                        shorts.push_back(timed(short_step));
                    }
                }
                std::string memory;
                if (one.memory) {
                    const long before = status_kb("VmRSS");
                    reset_peak();
                    long_step();
                    const long peak = status_kb("VmHWM");
                    char figure[64];
                    std::snprintf(figure, sizeof figure, "  peak +%.1f MB",
                                  static_cast<double>(peak - before) / 1024.0);
                    memory = figure;
                }
                std::printf("%s, %d %s: %.2f ms over %.2f ms  ratio %.2f (goal <= %.0f)%s\n", one.name.c_str(), length,
                            shape.c_str(), quelvar::bench::median(longs), quelvar::bench::median(shorts),
                            quelvar::bench::median_ratio(longs, shorts), one.goal, memory.c_str());
                std::fflush(stdout);
            }
        }
    }
    return 0;
}
