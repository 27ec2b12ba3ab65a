// The academy's star collect prepares every frame before the first shows, at the largest asset
// scale a player reaches (1.875), so the wait it adds to the start delay must stay small.
// - BM_PrepareCollectFrames: the 36 frames of a collect from 0 to 3 stars.
// - BM_Floor: as many smooth downscales of a blank image of the supersampled size: the least
//   any supersampled frame costs. The frames must take at most 3 times this floor; the check
//   line at the end compares the medians.
#include <algorithm>
#include <cstdio>
#include <vector>

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>

#include "ui/foundation/theme.h"
#include "ui/screens/academy/academy_geometry.h"
#include "ui/screens/academy/star_strip.h"

namespace {

namespace as = quelvar::ui::academy_screen;

constexpr double ASSET_SCALE = 1.875;
constexpr int SUPERSAMPLING = 4;

as::ScaleFactors factors() { return {ASSET_SCALE, 1.0}; }
int strip_width() { return factors().px(as::STARS_CANVAS_WIDTH); }
int strip_height() { return factors().px(as::STARS_CANVAS_HEIGHT); }
int frame_count() { return static_cast<int>(as::star_collect_frames(0, 3).size()); }

void BM_PrepareCollectFrames(benchmark::State& state) {
    const quelvar::ui::StarStripLook look = as::star_strip_look(factors());
    for (auto _ : state) {
        auto frames = as::prepare_collect_frames(0, 3, strip_width(), strip_height(), look);
        benchmark::DoNotOptimize(frames.data());
    }
    state.counters["frames"] = frame_count();
}
BENCHMARK(BM_PrepareCollectFrames)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_Floor(benchmark::State& state) {
    const int w = strip_width(), h = strip_height(), n = frame_count();
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            QImage big(w * SUPERSAMPLING, h * SUPERSAMPLING, QImage::Format_ARGB32_Premultiplied);
            big.fill(Qt::transparent);
            QImage small = big.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            benchmark::DoNotOptimize(small.constBits());
        }
    }
}
BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// Collects the medians of the two benchmarks for the check line.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.aggregate_name != "median") continue;
            const std::string name = run.run_name.function_name;
            if (name == "BM_PrepareCollectFrames") frames_ms = run.GetAdjustedRealTime();
            if (name == "BM_Floor") floor_ms = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double frames_ms = 0, floor_ms = 0;
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication qt(argc, argv);
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (reporter.floor_ms > 0) {
        const double ratio = reporter.frames_ms / reporter.floor_ms;
        std::printf("frames %.2f ms, floor %.2f ms (medians): %.2f x the floor, %s (at most 3 x)\n", reporter.frames_ms,
                    reporter.floor_ms, ratio, ratio <= 3.0 ? "within" : "OVER");
        return ratio <= 3.0 ? 0 : 1;
    }
    return 0;
}
