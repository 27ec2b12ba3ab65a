// The achievement definitions file a start reads beside the program: the bounded read, the
// depth-limited parse and the normalisation, then everything the achievements make of the
// document (views, rules, thresholds, texts, stars and progress over a view of a far career).
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "core/atomic_file.h"
#include "fuzz_temp.h"
#include "services/modes/achievements/definitions.h"
#include "services/modes/achievements/evaluation.h"
#include "services/modes/achievements/texts.h"
#include "services/modes/achievements/thresholds.h"

namespace ach = quelvar::modes::achievements;
using nlohmann::ordered_json;

// Runs each input through a real file and the bounded reader, then feeds the resulting document to
// the achievement functions. A failed read or a rejected file does not end the run: the document
// in the outcome is still used, so whatever is returned beside an error must also be usable. The
// round-trip comparison is the only check on a value; the other results are discarded, and those
// calls are there to expose crashes, uncaught exceptions and sanitizer reports.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Static, so one folder serves the whole process and each input goes to the same path in it.
    static const quelvar::fuzz::ScratchFolder folder;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto path = folder.write("assets/achievements.json", bytes);

    const quelvar::files::ReadOutcome read = quelvar::files::read_regular_file(path, ach::DEFINITIONS_MAX_BYTES);
    // Passes either the bytes or the read error, so the failure path is exercised as well.
    const ach::DefinitionsFileRead outcome =
        ach::read_definitions_file(read.bytes, read.bytes ? std::nullopt : std::optional<std::string>(read.error));
    const ordered_json& document = outcome.document;
    // The document read is the normalised one: laid out as a file and read again it is the same.
    if (!outcome.load_error && ach::read_definitions_file(ach::definitions_file_bytes(document)).document != document)
        __builtin_trap();

    // Echoes the key, so the text functions run without any language files.
    const ach::Translate tr = [](std::string_view key, const std::map<std::string, std::string>&) {
        return std::string(key);
    };
    // Answers some keys and not others, so rules that name a balance number meet both a found and
    // a missing one.
    const ach::BalanceNumber balance = [](std::string_view key) -> std::optional<double> {
        if (key == "clean_tournament_min_score") return 20;
        if (key.find("balance") != std::string_view::npos) return 250000;
        return std::nullopt;
    };
    ach::ProgressView view;
    view.local_stats = {{"early_wins_count", 7},
                        {"rain_tournament_points_earned", 120000},
                        {"early_wins_by_preset", {{"pro", 3}}},
                        {"tournament_points_by_mode", {{"joker", 9}}}};
    view.knockout_credits = 1500000;
    view.graduation_lesson_count = 9;
    view.graduation_completed_count = 4;
    // One count is a number and the other a string, so the star evaluation meets both types.
    view.lesson_star_counts = {{"lesson_01", 3}, {"lesson_02", "3"}};
    view.balance = balance;
    const ach::TierTextInputs texts{tr, balance, 9};

    const ordered_json map = ach::authored_achievement_map(document);
    std::ignore = ach::default_selected_achievement_id(document);
    // The ids come from the same document as the map, so each rule lookup uses an id the input
    // itself produced.
    for (const std::string& id : ach::authored_achievement_ids(document)) {
        const ordered_json rule = ach::achievement_rule(map, id);
        std::ignore = ach::rule_type_of(rule);
        std::ignore = ach::milestone_rule_thresholds(rule, balance);
        std::ignore = ach::evaluate_achievement_star_count(rule, view);
        std::ignore = ach::achievement_current_progress_value(rule, view);
        std::ignore = ach::graduation_tier_thresholds(rule, view.graduation_lesson_count);
        std::ignore = ach::rule_lesson_ids(rule);
    }
    for (const ordered_json& row : ach::authored_achievements_list(document)) {
        std::ignore = ach::achievement_title(tr, row);
        std::ignore = ach::achievement_description(tr, row);
        std::ignore = ach::achievement_tier_texts(row, texts);
    }
    return 0;
}
