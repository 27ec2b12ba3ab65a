#pragma once
// What the high-stakes rule tests share: the shipped tuning, a fixed local clock and visible
// translations, so a test can tell a translated text from a built-in one.
#include <map>
#include <string>
#include <string_view>

#include <QDateTime>
#include <nlohmann/json.hpp>

#include "services/modes/high_stakes/progress_record.h"

namespace high_stakes_fixture {

using nlohmann::ordered_json;
using namespace quelvar::modes::high_stakes;
using quelvar::modes::get_default_high_stakes_race_package;
using quelvar::modes::is_high_stakes_race_package_ready;

// 19 December 2026, 08:00:00 on the local clock.
inline QDateTime noon_ish() { return QDateTime(QDate(2026, 12, 19), QTime(8, 0, 0)); }
inline constexpr const char* kNowText = "2026-12-19T08:00:00";

// "DNF" for the DNF key, "Top 3|extra" for the top-3 label, the recovery line filled in, and the
// key itself in angle brackets otherwise (so a caller can see what was asked).
inline std::string translate(std::string_view key, const std::map<std::string, std::string>& fields) {
    if (key == "tournament_status_dnf") return "DNF";
    if (key == "high_stakes_target_top3") return "Top 3|best three";
    if (key == "high_stakes_recovery_in_hours")
        return "+" + fields.at("amount") + " cr in " + fields.at("hours") + " h";
    return "<" + std::string(key) + ">";
}

inline std::string season_date(const ordered_json&) { return "2026-07-22"; }

struct Context {
    HighStakesTuning tuning;
    HighStakesReadContext read{tuning, noon_ish(), "pro", translate, season_date};
    Context() = default;
    Context(const Context&) = delete;
    explicit Context(QDateTime now) { read.now = std::move(now); }
};

inline ordered_json parse(const char* text) { return ordered_json::parse(text); }

// A package ready to race.
inline ordered_json ready_package() {
    return {{"sun", "14:30"},
            {"date", "2026-07-22"},
            {"weather", {{"ID", "clear"}, {"Name", "Clear"}}},
            {"track", {{"ID", "monza"}, {"Name", "Monza"}}},
            {"car", {{"ID", "gt3"}, {"Name", "GT3"}}}};
}

}  // namespace high_stakes_fixture
