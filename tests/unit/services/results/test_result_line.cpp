// Result lines read back into records: every field, the shortest-match rule for free texts,
// and the lines that must not parse at all.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/results/result_line.h"

namespace results = quelvar::results;
using nlohmann::ordered_json;

namespace {

// The parts of a line, joined with a separator of the caller's choice.
struct Parts {
    // These defaults are the text form of what full_record() holds as values. The two must change
    // together, since the tests build a line from here and compare the parse with that record.
    std::string finished_at = "2024-05-01 18:22:10";
    std::string reason = "FINISHED";
    std::string cars = "12";
    std::string pos = "3";
    std::string gap = "1.25";
    std::string time = "120.5";
    std::string restarts = "1";
    std::string track = "Spa-Francorchamps";
    std::string car = "Abarth 500";
    std::string damage = "4.5";
    std::string body = "2";
    // The leading zeros matter: a parser that turned the key into a number would give back 123,
    // and the comparison with "00123" would fail.
    std::string key = "00123";
    std::string mode = "tournament";
    std::string lesson = "braking_01";
    std::string player = "Jürgen";
    std::string stage = "Stage 3/5";

    // Labels and units are added here, so a case that needs a wrong label or a missing "s" or "%"
    // has to edit the finished string. An empty value leaves two blanks before the bar: an empty
    // lesson gives "Lesson:  | ", one blank from the label and one from the separator.
    std::string line(const std::string& sep = " | ") const {
        return "[" + finished_at + "] " + reason + sep + "Cars: " + cars + sep + "Pos: " + pos + sep + "Gap: " + gap +
               "s" + sep + "Time: " + time + sep + "Restarts: " + restarts + sep + "Track: " + track + sep +
               "Car: " + car + sep + "Max damage: " + damage + "%" + sep + "Max body damage: " + body + "%" + sep +
               "Session key: " + key + sep + "Session mode: " + mode + sep + "Lesson: " + lesson + sep + player + sep +
               stage;
    }
};

results::ParsedResultLine full_record() {
    results::ParsedResultLine r;
    r.finished_at = "2024-05-01 18:22:10";
    r.reason = "FINISHED";
    r.cars = 12;
    r.position = 3;
    // The fractions used here (1.25, 120.5, 4.5) are exact in binary, so comparing whole records
    // with == needs no tolerance.
    r.gap_seconds = 1.25;
    r.time_seconds = 120.5;
    r.restarts = 1;
    r.track_name = "Spa-Francorchamps";
    r.car_name = "Abarth 500";
    r.max_damage_percent = 4.5;
    r.max_body_damage_percent = 2.0;
    r.session_key = "00123";
    r.session_mode = "tournament";
    r.lesson_id = "braking_01";
    r.player_name = "Jürgen";
    r.current_stage = "Stage 3/5";
    return r;
}

TEST(ResultLineParse, EveryFieldOfAFullLine) {
    const auto parsed = results::parse_lua_result_line(Parts{}.line());
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(*parsed, full_record());
}

TEST(ResultLineParse, LinesThatParse) {
    struct Case {
        std::string name;
        std::string line;
        // Each case changes only the fields its line affects. The whole record is compared
        // afterwards, so a value that spills into a neighbouring field fails the case too.
        std::function<void(results::ParsedResultLine&)> expect;  // changes from the full record
    };
    Parts p;
    // Each call starts from fresh Parts, so one case's change can't reach the next.
    const auto with = [](auto change) {
        Parts q;
        change(q);
        return q.line();
    };
    const std::vector<Case> cases = {
        {"tabs and runs of blanks around bars", p.line(" \t|\t  "), [](auto&) {}},
        {"blanks around the whole line", "  \t" + p.line() + " \r\n", [](auto&) {}},
        {"empty lesson", with([](Parts& q) { q.lesson = ""; }), [](auto& r) { r.lesson_id = ""; }},
        {"empty track, car and mode", with([](Parts& q) {
             q.track = "";
             q.car = "";
             q.mode = "";
         }),
         [](auto& r) {
             r.track_name = "";
             r.car_name = "";
             r.session_mode = "";
         }},
        {"empty player name", with([](Parts& q) { q.player = ""; }), [](auto& r) { r.player_name = ""; }},
        {"blanks inside values trimmed", with([](Parts& q) { q.track = "  Nordschleife  "; }),
         [](auto& r) { r.track_name = "Nordschleife"; }},
        {"leading zeros of the key kept", with([](Parts& q) { q.key = "0000"; }),
         [](auto& r) { r.session_key = "0000"; }},
        {"point forms of numbers", with([](Parts& q) {
             // Digits may be missing on one side of the point: "12." reads as 12.0 and ".5" as
             // 0.5. A point with no digits at all is refused in LinesThatDoNotParse.
             q.gap = "12.";
             q.time = ".5";
             q.damage = "0";
             q.body = "100.0";
         }),
         [](auto& r) {
             r.gap_seconds = 12.0;
             r.time_seconds = 0.5;
             r.max_damage_percent = 0.0;
             r.max_body_damage_percent = 100.0;
         }},
        {"track name holding a bar that lets the rest match", with([](Parts& q) { q.track = "Spa | Layout GP"; }),
         [](auto& r) { r.track_name = "Spa | Layout GP"; }},
        {"track name holding a label: the earliest separator that works wins",
         with([](Parts& q) { q.track = "Spa | Car: fake"; }),
         [](auto& r) {
             // The line holds "Track: Spa | Car: fake | Car: Abarth 500 | Max damage: ...". The
             // track ends at the first " | Car: ", and the car then runs on to " | Max damage: ",
             // taking the second label with it as plain text.
             r.track_name = "Spa";
             r.car_name = "fake | Car: Abarth 500";
         }},
        {"reason holding a bar", with([](Parts& q) { q.reason = "DNF | disqualified"; }),
         [](auto& r) { r.reason = "DNF | disqualified"; }},
        {"reason with the overlay's exclusion word", with([](Parts& q) { q.reason = "QUELVAR_EXCLUDE: a,b"; }),
         [](auto& r) { r.reason = "QUELVAR_EXCLUDE: a,b"; }},
        {"player name holding a bar is cut there", with([](Parts& q) { q.player = "A | B"; }),
         [](auto& r) {
             // Nothing labels the player or the stage, so the first bar after the player ends the
             // name and the stage takes whatever is left.
             r.player_name = "A";
             r.current_stage = "B | Stage 3/5";
         }},
        {"player name holding Pos: stays text", with([](Parts& q) { q.player = "Pos: 1 Time: 1.0"; }),
         [](auto& r) { r.player_name = "Pos: 1 Time: 1.0"; }},
        {"lesson holding a bar gives the rest to the player and stage", with([](Parts& q) { q.lesson = "x | Pos: 1"; }),
         [](auto& r) {
             // Three texts share the end of the line here. The lesson stops at its first bar, the
             // next piece "Pos: 1" becomes the player, and the real player name moves into the
             // stage.
             r.lesson_id = "x";
             r.player_name = "Pos: 1";
             r.current_stage = "Jürgen | Stage 3/5";
         }},
        {"a signature left on the line ends up in the stage", p.line() + " | Sig: 0123456789abcdef",
         [](auto& r) { r.current_stage = "Stage 3/5 | Sig: 0123456789abcdef"; }},
        {"long names", with([](Parts& q) {
             q.track = std::string(5000, 't');
             // The blank before the "x" must survive: trimming applies to the ends of a value, not
             // to its inside.
             q.player = std::string(3000, 'p') + " x";
         }),
         [](auto& r) {
             r.track_name = std::string(5000, 't');
             r.player_name = std::string(3000, 'p') + " x";
         }},
        {"unicode names", with([](Parts& q) { q.track = "鈴鹿 サーキット"; }),
         [](auto& r) { r.track_name = "鈴鹿 サーキット"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto expected = full_record();
        c.expect(expected);
        const auto parsed = results::parse_lua_result_line(c.line);
        // A failed assertion leaves the whole test, so the cases after it don't run, but the
        // dereference below is never reached without a value.
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(*parsed, expected);
    }
}

TEST(ResultLineParse, LinesThatDoNotParse) {
    Parts p;
    const auto with = [](auto change) {
        Parts q;
        change(q);
        return q.line();
    };
    // Base for the cases that damage labels, units or separators. Their find() calls rely on the
    // default values in Parts: if a searched text is gone, replace() or erase() throws on the npos
    // position and the test fails instead of checking an undamaged line.
    const std::string full = p.line();
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"empty", ""},
        {"blanks only", "  \t "},
        {"text before the bracket", "x" + full},
        {"no blank after the bracket", "[t]FINISHED" + full.substr(full.find(" | Cars:"))},
        {"empty time stamp", with([](Parts& q) { q.finished_at = ""; })},
        {"gap with two points", with([](Parts& q) { q.gap = "1.2.3"; })},
        {"time as a lone point", with([](Parts& q) { q.time = "."; })},
        {"negative position", with([](Parts& q) { q.pos = "-1"; })},
        {"cars not digits", with([](Parts& q) { q.cars = "twelve"; })},
        {"cars past the integer range", with([](Parts& q) { q.cars = "99999999999999999999999"; })},
        {"key not digits", with([](Parts& q) { q.key = "12a"; })},
        {"empty key", with([](Parts& q) { q.key = ""; })},
        {"gap without its unit",
         [&] {
             std::string l = full;
             l.replace(l.find("1.25s"), 5, "1.25");
             return l;
         }()},
        {"damage without its percent sign",
         [&] {
             std::string l = full;
             l.replace(l.find("4.5%"), 4, "4.5");
             return l;
         }()},
        {"lower-case label",
         [&] {
             std::string l = full;
             l.replace(l.find("Pos:"), 4, "pos:");
             return l;
         }()},
        {"one blank between an empty lesson and the bar",
         [&] {
             std::string l = with([](Parts& q) { q.lesson = ""; });
             // The label's blank and the separator's blank are both required, so one blank can't
             // serve as both, even when the lesson is empty.
             l.replace(l.find("Lesson:  |"), 10, "Lesson: |");
             return l;
         }()},
        {"bar without blanks",
         [&] {
             std::string l = full;
             l.replace(l.find(" | Pos:"), 3, "|");
             return l;
         }()},
        {"empty stage at the end", full.substr(0, full.rfind(" | ")) + " | "},
        {"a field missing",
         [&] {
             std::string l = full;
             // The erased length fits a one-digit restart count, the default in Parts. With a
             // longer default, the remaining digits would stick to the end of the time value.
             l.erase(l.find(" | Restarts:"), std::string(" | Restarts: 1").size());
             return l;
         }()},
    };
    for (const auto& [name, line] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(results::parse_lua_result_line(line).has_value());
    }
    // A missing line is accepted as input and gives no record, just like a malformed one.
    EXPECT_FALSE(results::parse_lua_result_line(std::nullopt).has_value());
}

// An override that is present settles the result even when it is unusable: "lots" or null gives
// the balance value 50, not the lesson's 30. The lesson is asked only when the config has no
// override.
TEST(RaceMaxDamage, OverrideThenLessonThenBalance) {
    // The caller supplies the rule that reads a limit out of a lesson; returning nothing makes the
    // resolver fall back to the balance value.
    const auto lesson_limit = [](const ordered_json& lesson) -> std::optional<double> {
        if (lesson.contains("goal_limit")) return lesson["goal_limit"].get<double>();
        return std::nullopt;
    };
    const ordered_json lesson30 = {{"goal_limit", 30.0}};
    const ordered_json no_goal = ordered_json::object();
    struct Case {
        std::string name;
        // An absent record is passed on as a null pointer, which differs from a record that is
        // there but empty.
        std::optional<ordered_json> config;
        std::optional<ordered_json> lesson;
        double expected;
    };
    const std::vector<Case> cases = {
        {"no records", std::nullopt, std::nullopt, 50.0},
        {"override", ordered_json{{"max_damage_percent", 12.5}}, lesson30, 12.5},
        {"override as numeric text", ordered_json{{"max_damage_percent", " 7 "}}, lesson30, 7.0},
        {"negative override clamped", ordered_json{{"max_damage_percent", -5}}, lesson30, 0.0},
        {"override that does not convert", ordered_json{{"max_damage_percent", "lots"}}, lesson30, 50.0},
        {"null override", ordered_json{{"max_damage_percent", nullptr}}, lesson30, 50.0},
        {"lesson limit used unclamped", ordered_json::object(), lesson30, 30.0},
        {"lesson without a goal limit", ordered_json::object(), no_goal, 50.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(results::resolve_race_max_damage_percent(c.config ? &*c.config : nullptr,
                                                                  c.lesson ? &*c.lesson : nullptr, 50.0, lesson_limit),
                         c.expected);
    }
    // Without the callback the lesson's 30 can't be read, so the balance value stands.
    EXPECT_DOUBLE_EQ(results::resolve_race_max_damage_percent(nullptr, &lesson30, 50.0), 50.0);
}

}  // namespace
