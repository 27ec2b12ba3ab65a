// The codes the competition server sends, read through the shipped English texts: a reason, a
// submission's status and a strike's status reach the player in words; a code without a text
// of its own shows as the server names it, never as a translation key.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/screens/competition/competition_history_rules.h"
#include "core/build_paths.h"
#include "services/competition/moderation_texts.h"
#include "unit/app/screens/competition/fake_translation.h"

namespace test_competition_texts_faults {

namespace cs = quelvar::app::competition_screen;
using nlohmann::ordered_json;
using quelvar::testing::competition_windows::TextTable;

const TextTable& shipped() {
    static const TextTable table = [] {
        std::ifstream in(std::filesystem::path(quelvar::build_paths::source_dir()) / "assets" / "localization.json");
        TextTable texts;
        const ordered_json english = ordered_json::parse(in).at("en");
        for (auto it = english.begin(); it != english.end(); ++it)
            if (it->is_string()) texts.emplace(it.key(), it->get<std::string>());
        return texts;
    }();
    return table;
}

std::string tr(std::string_view key, const std::map<std::string, std::string>& fields) {
    return quelvar::testing::competition_windows::translate(shipped(), key, fields);
}

TEST(CompetitionTextsFault, EveryCodeTheServerSendsReadsInWords) {
    const struct {
        const char* code;
        std::string shown;
    } reasons[] = {
        // The access answer's own reason for a ban, and the moderators' reasons.
        {"channel_banned", "Decision of the moderators"},
        {"cutting_corner", "Cutting corners"},
        {"implausible_physics", "Implausible physics"},
        {"abuse_ai_bug", "Abusing an AI bug"},
        {"no_full_video", "Video does not show the whole run"},
        {"dead_video", "Video is unavailable"},
        // One the program does not know is shown as it came: the last resort.
        {"strike_limit", "strike_limit"},
    };
    for (const auto& r : reasons) EXPECT_EQ(quelvar::competition::get_competition_reason_display(tr, r.code), r.shown);
    // A ban without a reason says so, whatever stands in for the reason.
    for (const char* none : {"", "-", "valid", "  "})
        EXPECT_EQ(quelvar::competition::get_competition_ban_reason_display(tr, none), "not given") << '"' << none << '"';

    const struct {
        const char* status;
        std::string title_end;
    } statuses[] = {{"pending", "| Pending review"}, {"accepted", "| Accepted"}, {"rejected", "| Rejected"},
                    {"hidden", "| Hidden"},          {"under_review", "| under_review"}};
    for (const auto& s : statuses) {
        const ordered_json entry = {{"submission_id", "s1"}, {"mode_id", "joker"}, {"score", 40}, {"status", s.status}};
        const std::string title = cs::history_row_view(tr, entry, ordered_json::object(), {}).title.toStdString();
        EXPECT_TRUE(title.ends_with(s.title_end)) << title;
    }
    const struct {
        const char* status;
        std::string meta;
    } strikes[] = {{"active", "Active"}, {"expired", "Expired"}, {"revoked", "revoked"}};
    for (const auto& s : strikes) {
        const ordered_json strike = {{"id", "k1"}, {"status", s.status}, {"reason", "cutting_corner"}};
        EXPECT_EQ(cs::strike_row_view(tr, strike).meta.toStdString(), s.meta);
    }
}

}  // namespace test_competition_texts_faults
