// What a career save and the start-up load cost for a heavy career: every preset and its co-op
// record with a long history in every spin mode, and a local leaderboard of several thousand
// records. A save runs on the UI thread, so what it does besides forcing the files to disk
// (normalising the live record, building, compressing and signing the document) is timed on
// its own next to the whole save with its syncs. The load ends the run with its time over one
// copy's decode, the floor it is held to.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "config/constants.h"
#include "heavy_career.h"
#include "times_reporter.h"
#include "fixtures/temp_dir.h"
#include "services/progress/career.h"
#include "services/progress/leaderboard_records.h"
#include "services/progress/storage.h"
#include "services/rules/preset_progress.h"

namespace progress = quelvar::progress;
namespace rules = quelvar::rules;
namespace config = quelvar::config;
using nlohmann::ordered_json;

namespace {

using namespace quelvar::bench::career_records;

ordered_json heavy_career(const rules::PresetProgressSources& sources) {
    ordered_json records = ordered_json::object();
    for (const auto preset : config::PRESET_IDS) {
        records[std::string(preset)] = rules::get_normalized_preset_progress(heavy_record(false), sources);
        records["_coop_" + std::string(preset)] = rules::get_normalized_preset_progress(heavy_record(true), sources);
    }
    return {{"name", "Jürgen Øster"},
            {"save_seq", 1000},
            {"tombstone_seq", 12},
            {"selected_preset", "pro"},
            {"main_menu_mode", "tournament"},
            {"preset_progress", records},
            {"academy_progress", {{"version", 1}, {"history", mode_history(300)}}},
            {"achievements_progress", {{"version", 1}, {"history", mode_history(300)}}},
            {"high_stakes", {{"silver", {{"history", mode_history(300)}}}, {"gold", {{"history", mode_history(300)}}}}},
            {"knockout", {{"silver", {{"history", mode_history(300)}}}, {"gold", {{"history", mode_history(300)}}}}},
            {"competition_submission_history", {{"UC1", mode_history(200)}}}};
}

rules::PresetProgressSources sources() {
    rules::PresetProgressSources s;
    s.name = "Jürgen Øster";
    s.balance_value = [](std::string_view key) -> ordered_json {
        if (key == "joker_max_charges" || key == "COOP_SPIN_CHARGES") return 3;
        throw std::out_of_range(std::string(key));
    };
    return s;
}

// The save minus its disk: the live preset normalised, the document built and encoded once for
// both of its copies.
void BM_SaveWithoutSync(benchmark::State& state) {
    const auto s = sources();
    ordered_json career = heavy_career(s);
    const ordered_json live = heavy_record(false);
    std::size_t bytes = 0;
    for (auto _ : state) {
        career["preset_progress"]["pro"] = rules::get_normalized_preset_progress(live, s);
        career["save_seq"] = career["save_seq"].get<std::int64_t>() + 1;
        const progress::ProtectedEncode encoded = progress::encode_protected_json(career);
        bytes = encoded.bytes->size();
        benchmark::DoNotOptimize(encoded.bytes);
    }
    state.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SaveWithoutSync)->Unit(benchmark::kMillisecond);

// The pieces of a save's work apart: the live record normalised, the document written as text,
// and one protected encoding (text, compression, tag, Base64).
void BM_SavePieces(benchmark::State& state) {
    const auto s = sources();
    const ordered_json career = heavy_career(s);
    const ordered_json live = heavy_record(false);
    const int piece = static_cast<int>(state.range(0));
    std::size_t text_bytes = 0;
    for (auto _ : state) {
        if (piece == 0) benchmark::DoNotOptimize(rules::get_normalized_preset_progress(live, s));
        if (piece == 1) {
            const std::string text = career.dump();
            text_bytes = text.size();
            benchmark::DoNotOptimize(text);
        }
        if (piece == 2) benchmark::DoNotOptimize(progress::encode_protected_json(career).bytes);
    }
    state.SetLabel(piece == 0 ? "normalise" : piece == 1 ? "dump" : "encode");
    if (text_bytes) state.counters["text_bytes"] = static_cast<double>(text_bytes);
}
BENCHMARK(BM_SavePieces)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The whole save as it reaches the disk: live file with its backup, then the shadow.
void BM_SaveWithSync(benchmark::State& state) {
    quelvar::testing::TempDir dir;
    const progress::CareerFiles files{dir / "tournament_progress.qvsave", dir / "tournament_progress.qvsave",
                                      dir / "roaming" / "pipeline_state.dat"};
    const auto s = sources();
    ordered_json career = heavy_career(s);
    const ordered_json live = heavy_record(false);
    for (auto _ : state) {
        career["preset_progress"]["pro"] = rules::get_normalized_preset_progress(live, s);
        career["save_seq"] = career["save_seq"].get<std::int64_t>() + 1;
        if (!progress::write_career(files, career).live.ok) state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_SaveWithSync)->Unit(benchmark::kMillisecond);

// Two saves of the heavy career as the program makes them: the live file, its backup one save
// behind, and the shadow.
struct SavedCareer {
    quelvar::testing::TempDir dir;
    progress::CareerFiles files{dir / "tournament_progress.qvsave", dir / "tournament_progress.qvsave",
                                dir / "roaming" / "pipeline_state.dat"};
    bool ok = false;

    explicit SavedCareer(const rules::PresetProgressSources& s) {
        ordered_json career = heavy_career(s);
        ok = progress::write_career(files, career).live.ok;
        career["save_seq"] = career["save_seq"].get<std::int64_t>() + 1;
        ok = ok && progress::write_career(files, career).live.ok;
    }
};

// The floor of the load: the live file read and decoded once, nothing else.
void BM_DecodeOneCopy(benchmark::State& state) {
    const SavedCareer saved(sources());
    if (!saved.ok) {
        state.SkipWithError("setup failed");
        return;
    }
    for (auto _ : state) {
        const progress::ProtectedRead read = progress::read_protected_json(saved.files.live);
        if (read.status != progress::ProtectedReadStatus::ok) state.SkipWithError("the live file should be sound");
        benchmark::DoNotOptimize(read.data);
    }
}
BENCHMARK(BM_DecodeOneCopy)->Unit(benchmark::kMillisecond);

// The recovery alone: the three copies read, the choice made, nothing written (they agree).
void BM_RecoverCareer(benchmark::State& state) {
    const SavedCareer saved(sources());
    if (!saved.ok) {
        state.SkipWithError("setup failed");
        return;
    }
    for (auto _ : state) {
        const progress::CareerRecovery recovery = progress::recover_career(saved.files, [](const std::string&) {});
        if (!recovery.document) state.SkipWithError("the career should load");
        benchmark::DoNotOptimize(recovery.document);
    }
}
BENCHMARK(BM_RecoverCareer)->Unit(benchmark::kMillisecond);

// The start-up load: three copies read and checked, the choice made, every record normalised.
void BM_LoadCareer(benchmark::State& state) {
    const auto s = sources();
    const SavedCareer saved(s);
    if (!saved.ok) {
        state.SkipWithError("setup failed");
        return;
    }
    const progress::CareerFiles& files = saved.files;
    for (auto _ : state) {
        const progress::CareerRecovery recovery = progress::recover_career(files, [](const std::string&) {});
        ordered_json normalised = ordered_json::object();
        for (const auto& [key, record] : (*recovery.document)["preset_progress"].items()) {
            normalised[key] = rules::get_normalized_preset_progress(record, s);
        }
        benchmark::DoNotOptimize(normalised);
    }
}
BENCHMARK(BM_LoadCareer)->Unit(benchmark::kMillisecond);

// The local leaderboard the start-up reads beside the career: several thousand records.
void BM_LoadLeaderboard(benchmark::State& state) {
    quelvar::testing::TempDir dir;
    ordered_json document = config::get_default_leaderboard_data();
    for (const auto preset : config::PRESET_IDS) {
        for (const auto& mode : config::SPIN_MODES) {
            ordered_json& list =
                document["seasons"]["default"]["presets"][std::string(preset)]["leaderboards"][std::string(mode.key)];
            for (int n = 0; n < 500; ++n) {
                list.push_back({{"name", "Driver " + std::to_string(n)},
                                {"score", 100 - n % 90},
                                {"time", 3000.5 + n},
                                {"restarts", n % 4},
                                {"date", "2025-01-01"}});
            }
        }
    }
    const auto path = dir / "leaderboard.json";
    if (!progress::write_json_file(path, document).ok) {
        state.SkipWithError("setup failed");
        return;
    }
    const ordered_json defaults = config::get_default_leaderboard_data();
    for (auto _ : state) {
        const progress::JsonFileRead read = progress::read_json_dict(path, defaults);
        benchmark::DoNotOptimize(progress::normalize_leaderboard_data(*read.data, defaults, config::DEFAULT_SEASON_ID,
                                                                      config::PRESET_IDS, config::SPIN_MODES));
    }
    state.counters["records"] = 4500;
}
BENCHMARK(BM_LoadLeaderboard)->Unit(benchmark::kMillisecond);

// The load's times over one copy's decode: the figures the load is held to.
void print_ratios(const quelvar::bench::TimesReporter& times) {
    const auto one = times.time("BM_DecodeOneCopy");
    if (!one || *one <= 0) return;
    for (const char* name : {"BM_RecoverCareer", "BM_LoadCareer"}) {
        if (const auto load = times.time(name))
            std::printf("%s %.2f ms, one copy's decode %.2f ms: / one copy = %.2f\n", name, *load, *one, *load / *one);
    }
}

}  // namespace

int main(int argc, char** argv) { return quelvar::bench::run_and_report(argc, argv, print_ratios); }
