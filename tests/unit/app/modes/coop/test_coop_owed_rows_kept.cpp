// Rows a refused co-op leaderboard write left owed survive every step that replaces or drops
// the co-op record while the points and the completion credit stay: the tournament's Reset
// progress in co-op, the list change that abandons a session the rows were carried into, the
// career bundle carried to a fresh installation, and the career reset that keeps the
// leaderboard. A machine with Zed's 40 on its board finishes a tournament while its board
// refuses writes, as the organizer (Ada 30, Ben 24, Cy 18 owed) or as a participant taking the
// final code (Ada 27, Ben 24 owed); then it takes the step, its board taking writes again or
// refusing them once more. However it went, the board on disk ends with every owed row exactly
// once after the next start, and so after a second one.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTest>

#include "core/atomic_file_seam.h"
#include "core/build_paths.h"
#include "fixtures/app_sandbox.h"
#include "fixtures/log_capture.h"
#include "services/modes/coop/coop_leaderboard_due.h"
#include "services/progress/coop_codes.h"
#include "services/progress/leaderboard_records.h"
#include "services/progress/storage.h"
#include "ui/dialogs/settings/settings_dialog.h"
#include "ui/foundation/file_chooser.h"
#include "ui/foundation/messagebox_dialog.h"
#include "ui/main_window/object_names.h"
#include "ui/screens/tournament/object_names_status.h"
#include "unit/app/dialogs/settings/settings_dialog_clicks.h"
#include "unit/app/modes/coop/coop_clicks.h"
#include "unit/app/modes/coop/coop_machine.h"
#include "unit/app/modes/coop/coop_records.h"

namespace test_coop_owed_rows_kept {

namespace fs = std::filesystem;
namespace seam = quelvar::files::testing;
namespace cn = quelvar::ui::tournament::names;
namespace sd = quelvar::ui::settings_dialog;
namespace mwh = quelvar::testing::main_window_hub;
using coop_machine::Machine;
using nlohmann::ordered_json;
using quelvar::testing::app::AppSandbox;
using quelvar::testing::app::pump_events;
using quelvar::testing::app::pump_until;

// A co-op board as the file on disk holds it: each record's name and score, in the file's order.
using Board = std::vector<std::pair<std::string, int>>;

Board board_on_disk(const quelvar::config::Config& cfg) {
    Board rows;
    if (!fs::exists(cfg.get_leaderboard_file_path())) return rows;
    const ordered_json document = ordered_json::parse(quelvar::testing::read_file(cfg.get_leaderboard_file_path()));
    const ordered_json::json_pointer list("/seasons/default/presets/pro/coop_leaderboard");
    for (const ordered_json& record : document.value(list, ordered_json::array())) {
        rows.emplace_back(record.value("name", ""), record.value("score", 0));
    }
    return rows;
}

// The names the career on disk still owes the co-op leaderboard, in any of its co-op records.
std::vector<std::string> owed_on_disk(const AppSandbox& box) {
    const ordered_json career = box.saved_career();
    std::vector<std::string> names;
    const ordered_json owed = quelvar::modes::coop::coop_owed_by_records(
        career.value("coop_progress", ordered_json()), career.value("preset_progress", ordered_json::object()));
    for (const ordered_json& owing : owed) {
        const ordered_json board = quelvar::progress::consolidate_coop_leaderboard_records(nullptr, owing["rows"], 0);
        for (const ordered_json& row : board) names.push_back(row.value("name", ""));
    }
    return names;
}

// The board a player had before: Zed's 40 from an earlier tournament.
void write_zeds_board(const quelvar::config::Config& cfg) {
    const ordered_json zed = {{"name", "Zed"}, {"score", 40}, {"restarts", 0}, {"time", 590.0}, {"date", "2024-05-01"}};
    quelvar::testing::write_file(
        cfg.get_leaderboard_file_path(),
        ordered_json(
            {{"version", 1}, {"seasons", {{"default", {{"presets", {{"pro", {{"coop_leaderboard", {zed}}}}}}}}}}})
            .dump(2));
}

// The board refusing every write (the file is never replaced), while it lives.
std::unique_ptr<seam::ScopedWriteFailure> refusing_board(const quelvar::config::Config& cfg) {
    return std::make_unique<seam::ScopedWriteFailure>(
        seam::FailurePlan::rename_refused().only_for(cfg.get_leaderboard_file_path()));
}

enum class Role { organizer, participant };
enum class Path { tournament_reset, list_change, career_bundle, career_reset_keeping_board };

struct Row {
    Path path;
    Role role;
    bool refused_again;  // the board still refuses writes when the step is taken
};

std::string describe(const Row& row) {
    const char* path = row.path == Path::tournament_reset ? "TournamentReset"
                       : row.path == Path::list_change    ? "ListChange"
                       : row.path == Path::career_bundle  ? "CareerBundle"
                                                          : "CareerResetKeepingTheBoard";
    return std::string(path) + (row.role == Role::organizer ? "_Organizer" : "_Participant") +
           (row.refused_again ? "_BoardRefusingStill" : "_BoardWritableAgain");
}

std::string row_name(const ::testing::TestParamInfo<Row>& info) { return describe(info.param); }
void PrintTo(const Row& row, std::ostream* out) { *out << describe(row); }

Board expected_board(Role role) {
    if (role == Role::organizer) return {{"Zed", 40}, {"Ada", 30}, {"Ben", 24}, {"Cy", 18}};
    return {{"Zed", 40}, {"Ada", 27}, {"Ben", 24}};
}

std::vector<std::string> owed_names(Role role) {
    if (role == Role::organizer) return {"Ada", "Ben", "Cy"};
    return {"Ada", "Ben"};
}

// The keys of a bundle, in order, as every version of the export wrote them.
const std::vector<std::string> kBundleKeys = {"bundle_type", "bundle_version",   "exported_at",
                                              "app_version", "local_profile",    "tournament_progress",
                                              "leaderboard", "trusted_channels", "local_grants"};

class CoopOwedRowsKept : public ::testing::TestWithParam<Row> {
protected:
    void SetUp() override {
        quelvar::testing::ensure_qapplication();
        ada.box.use_shipped_assets({quelvar::config::WHITELIST_PLUS_FILE});
        write_zeds_board(ada.box.cfg);
        ASSERT_NO_FATAL_FAILURE(ada.start());
    }
    void TearDown() override { quelvar::ui::set_file_chooser({}); }

    // `record` is the machine's co-op session, saved and on screen.
    void hold(const ordered_json& record) {
        ada.app().progress.coop_progress = record;
        ada.app().save_tournament();
        ada.app()._coop_refresh_ui();
        pump_events(100);
    }

    // The tournament finished on Ada's machine while its board refused the rows.
    void finish_while_the_board_refuses(Role role) {
        const quelvar::testing::LogCapture log;
        if (role == Role::organizer) {
            // Ada's own result of the last stage is in, Ben's and Cy's came by their codes.
            ada.app().tournament.current_selection = coop_records::drawn_race();
            ada.app().tournament.remaining_spins = 0;
            hold(coop_records::organizer_last_stage("s-8", true, true));
            const auto refused = refusing_board(ada.box.cfg);
            ASSERT_NO_FATAL_FAILURE(coop_clicks::next_stage(ada.root()));
        } else {
            // Both stages raced; Ben's final code comes.
            hold(coop_records::participant_done("s-7"));
            const ordered_json final_code = {{"bundle_type", "quelvar_coop_final"},
                                             {"session_id", "s-7"},
                                             {"preset_id", "pro"},
                                             {"standings",
                                              {{{"p", "Ada"}, {"pts", 27}, {"t", 601.5}, {"r", 0}, {"done", true}},
                                               {{"p", "Ben"}, {"pts", 24}, {"t", 603.0}, {"r", 0}, {"done", true}}}}};
            QApplication::clipboard()->setText(
                QString::fromStdString(quelvar::progress::encode_coop_bundle(final_code)));
            const auto refused = refusing_board(ada.box.cfg);
            ASSERT_NO_FATAL_FAILURE(ada.paste_and_apply());
        }
        ASSERT_EQ(ada.app().get_coop_phase(), "complete");
        // The finished-tournament box, which waits for the game to be gone, is read first.
        const std::string finished = ada.app().tr("msgbox_finish_title");
        ASSERT_TRUE(pump_until(
            [&] {
                const std::vector<std::string> titles = ada.box.boxes.titles();
                return std::find(titles.begin(), titles.end(), finished) != titles.end();
            },
            10000))
            << ada.box.boxes.text();
        ASSERT_TRUE(log.contains("Co-op leaderboard not updated; the next start tries again")) << log.text();
        ASSERT_EQ(board_on_disk(ada.box.cfg), (Board{{"Zed", 40}}));
        ASSERT_EQ(owed_on_disk(ada.box), owed_names(role));
    }

    // The next session begun while the board still refuses: the owed rows go on with it, and
    // the list change below has a session under way to end. The organizer restarts with the
    // same roster; the participant takes the invite of Ben's next tournament.
    void begin_the_next_session(Role role) {
        const auto refused = refusing_board(ada.box.cfg);
        if (role == Role::organizer) {
            ASSERT_NO_FATAL_FAILURE(coop_clicks::press_when_reachable(ada.root(), cn::COOP_RESTART_BUTTON));
            ASSERT_EQ(ada.app().get_coop_phase(), "tournament");
        } else {
            {
                Machine ben("Ben");
                ASSERT_NO_FATAL_FAILURE(ben.start());
                ASSERT_EQ(ben.copy().value("bundle_type", ""), "quelvar_coop_invite");
            }
            ASSERT_NO_FATAL_FAILURE(ada.paste_and_apply());
            ASSERT_EQ(ada.app().get_coop_phase(), "awaiting_stage");
        }
        ASSERT_TRUE(ada.app().has_active_coop_session());
    }

    // Reset progress on the tournament screen, Yes to its question.
    void reset_the_tournament() {
        ada.box.boxes.answers.push_back(quelvar::ui::BoxResult::yes);
        ASSERT_NO_FATAL_FAILURE(coop_clicks::press_when_reachable(ada.root(), cn::RESET_BUTTON));
        pump_events(100);
        ASSERT_EQ(ada.app().get_coop_phase(), "setup");
    }

    // The settings dialog's list mode changed to the default list with the "plus" additions,
    // the abandon of the session under way confirmed.
    void change_the_list() {
        mwh::click_control_in(ada.root(), quelvar::ui::main_window::names::SETTINGS_BUTTON);
        ASSERT_TRUE(pump_until([&] { return ada.app().settings.settings_dialog.data() != nullptr; }, 10000));
        auto* dialog = ada.app().settings.settings_dialog.data();
        const QString confirm = QString::fromStdString(ada.app().tr("custom_whitelist_confirm_abandon_btn"));
        bool confirmed = false;
        ada.box.boxes.hand_to = [&](quelvar::ui::MessageDialog& box) {
            for (QPushButton* button : box.button_widgets()) {
                if (button->text() == confirm) {
                    confirmed = true;
                    QTest::mouseClick(button, Qt::LeftButton);
                    return;
                }
            }
        };
        quelvar::testing::settings_dialog_clicks::pick(
            dialog, sd::WHITELIST_MODE_MENU, QString::fromStdString(ada.app().tr("whitelist_mode_default_plus")));
        ada.box.boxes.hand_to = {};
        ASSERT_TRUE(confirmed) << ada.box.boxes.text();
        ASSERT_EQ(ada.app().get_whitelist_mode(), "default_plus");
        ASSERT_FALSE(ada.app().has_active_whitelist_run().first);
        ASSERT_FALSE(ada.app().coop.coop_mode_active);
    }

    // The career reset, No to resetting the leaderboard; the program would restart.
    void reset_the_career(bool refused_again) {
        bool restarted = false;
        ada.app().progress.restart_after_reset = [&] { restarted = true; };
        ada.box.boxes.answers = {quelvar::ui::BoxResult::yes, quelvar::ui::BoxResult::no};
        ada.app().reset_career_progress();
        EXPECT_EQ(restarted, !refused_again);
        // Refused, the career stays whole with what it owes, and the player is told.
        EXPECT_EQ(fs::exists(ada.box.cfg.get_progress_file_path()), refused_again);
        const std::vector<std::string> lines = ada.box.boxes.titles();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), ada.app().tr("msgbox_error_title")) > 0, refused_again)
            << ada.box.boxes.text();
    }

    // A start of the program over `box` and its wait for the start-up cover to go.
    static void start_again(AppSandbox& box) {
        box.start_hub();
        ASSERT_TRUE(pump_until([&] { return !box.app().main_window.presenter->startup_cover(); }, 10000));
        pump_events(100);
    }

    // The board after the next start and after a second one: every owed row once, and the
    // second start writes nothing.
    void expect_board_after_two_starts(AppSandbox& box, Role role) {
        ASSERT_NO_FATAL_FAILURE(start_again(box));
        EXPECT_EQ(board_on_disk(box.cfg), expected_board(role)) << "after the next start";
        if (fs::exists(box.cfg.get_progress_file_path())) {
            EXPECT_EQ(owed_on_disk(box), std::vector<std::string>{}) << "still owed after the next start";
        }
        const std::string written = quelvar::testing::read_file(box.cfg.get_leaderboard_file_path());
        ASSERT_NO_FATAL_FAILURE(start_again(box));
        EXPECT_EQ(quelvar::testing::read_file(box.cfg.get_leaderboard_file_path()), written) << "after a second start";
    }

    Machine ada{"Ada"};
};

TEST_P(CoopOwedRowsKept, EveryOwedRowReachesTheBoardOnce) {
    const Row row = GetParam();
    ASSERT_NO_FATAL_FAILURE(finish_while_the_board_refuses(row.role));
    if (row.path == Path::list_change) {
        ASSERT_NO_FATAL_FAILURE(begin_the_next_session(row.role));
    }
    ASSERT_EQ(owed_on_disk(ada.box), owed_names(row.role)) << "owed before the step";

    if (row.path == Path::career_bundle) {
        const fs::path bundle = ada.box.box.root / "export" / "career.qvsave";
        fs::create_directories(bundle.parent_path());
        quelvar::ui::set_file_chooser([bundle](const quelvar::ui::FileRequest&) { return bundle; });
        {
            std::unique_ptr<seam::ScopedWriteFailure> refused;
            if (row.refused_again) refused = refusing_board(ada.box.cfg);
            ada.app().export_progress_bundle();
        }
        ASSERT_EQ(ada.box.boxes.titles().back(), ada.app().tr("progress_export_title")) << ada.box.boxes.text();
        // The bundle's form is the one every version wrote: the owed rows are in its leaderboard.
        const ordered_json written = *quelvar::progress::read_protected_json(bundle).data;
        std::vector<std::string> keys;
        for (const auto& [key, value] : written.items()) keys.push_back(key);
        EXPECT_EQ(keys, kBundleKeys);
        EXPECT_FALSE(written["tournament_progress"].contains("coop_progress"));
        // A fresh installation takes the bundle twice; each row is on its board once.
        AppSandbox fresh;
        fresh.use_shipped_assets({"balance_settings.json", quelvar::config::WHITELIST_FILE});
        quelvar::testing::write_file(fresh.settings_file(), R"({"locale": "en"})");
        fresh.start_hub();
        for (int import = 1; import <= 2; ++import) {
            SCOPED_TRACE("import " + std::to_string(import));
            fresh.boxes.answers = {quelvar::ui::BoxResult::yes};
            const quelvar::testing::LogCapture log;
            fresh.app().import_progress_bundle();
            EXPECT_EQ(fresh.boxes.lines().back(), "progress_import_title | progress_import_success")
                << fresh.boxes.text() << log.text();
            EXPECT_EQ(board_on_disk(fresh.cfg), expected_board(row.role));
        }
        ASSERT_NO_FATAL_FAILURE(expect_board_after_two_starts(fresh, row.role));
        return;
    }

    {
        std::unique_ptr<seam::ScopedWriteFailure> refused;
        if (row.refused_again) refused = refusing_board(ada.box.cfg);
        switch (row.path) {
            case Path::tournament_reset: ASSERT_NO_FATAL_FAILURE(reset_the_tournament()); break;
            case Path::list_change: ASSERT_NO_FATAL_FAILURE(change_the_list()); break;
            case Path::career_reset_keeping_board: ASSERT_NO_FATAL_FAILURE(reset_the_career(row.refused_again)); break;
            case Path::career_bundle: break;
        }
    }
    if (row.refused_again) {
        EXPECT_EQ(board_on_disk(ada.box.cfg), (Board{{"Zed", 40}})) << "the refusing board took rows";
        EXPECT_EQ(owed_on_disk(ada.box), owed_names(row.role)) << "the rows are no longer owed";
    } else {
        EXPECT_EQ(board_on_disk(ada.box.cfg), expected_board(row.role)) << "right after the step";
    }
    ASSERT_NO_FATAL_FAILURE(expect_board_after_two_starts(ada.box, row.role));
}

std::vector<Row> rows() {
    std::vector<Row> all;
    for (const Path path :
         {Path::tournament_reset, Path::list_change, Path::career_bundle, Path::career_reset_keeping_board}) {
        for (const Role role : {Role::organizer, Role::participant}) {
            for (const bool refused_again : {false, true}) all.push_back({path, role, refused_again});
        }
    }
    return all;
}

INSTANTIATE_TEST_SUITE_P(ThreePathsAndTheCareerReset, CoopOwedRowsKept, ::testing::ValuesIn(rows()), row_name);

// A bundle an earlier version exported, its leaderboard the file alone while its career owed
// rows, imports as it did: its board as it came, and no start later adds to it or fails on it.
TEST(CoopOwedRowsBundle, ABundleFromBeforeImportsAsItCame) {
    quelvar::testing::ensure_qapplication();
    AppSandbox fresh;
    fresh.use_shipped_assets({"balance_settings.json", quelvar::config::WHITELIST_FILE});
    quelvar::testing::write_file(fresh.settings_file(), R"({"locale": "en"})");
    write_zeds_board(fresh.cfg);
    const ordered_json board = ordered_json::parse(quelvar::testing::read_file(fresh.cfg.get_leaderboard_file_path()));
    fs::remove(fresh.cfg.get_leaderboard_file_path());
    const ordered_json old_bundle = {
        {"bundle_type", "quelvar_portable_progress"},
        {"bundle_version", 1},
        {"exported_at", "2025-01-05T18:22:10"},
        {"app_version", "v0.9.5"},
        {"local_profile", {{"local_nickname", "Ada"}, {"overlay_setup_completed", true}}},
        {"tournament_progress",
         {{"name", "Ada"},
          {"save_seq", 12},
          {"tombstone_seq", 0},
          {"selected_preset", "pro"},
          {"main_menu_mode", "tournament"},
          {"weather_mode", "default"}}},
        {"leaderboard", board},
        {"trusted_channels", {{"version", 1}, {"channels", ordered_json::object()}}},
        {"local_grants", {{"academy_gold_earned", false}, {"bridge_lesson_stars", ordered_json::object()}}}};
    const fs::path path = fresh.box.root / "old.qvsave";
    ASSERT_TRUE(quelvar::progress::write_protected_json(path, old_bundle, false));
    quelvar::ui::set_file_chooser([path](const quelvar::ui::FileRequest&) { return path; });
    fresh.start_hub();
    fresh.boxes.answers = {quelvar::ui::BoxResult::yes};
    fresh.app().import_progress_bundle();
    quelvar::ui::set_file_chooser({});
    EXPECT_EQ(fresh.boxes.lines().back(), "progress_import_title | progress_import_success") << fresh.boxes.text();
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        EXPECT_EQ(board_on_disk(fresh.cfg), (Board{{"Zed", 40}}));
        fresh.start_hub();
        pump_events(100);
    }
    EXPECT_EQ(board_on_disk(fresh.cfg), (Board{{"Zed", 40}}));
}

// Every replacement or clearing of the session record goes through its one setter, which hands
// the owed rows on: a step added later that assigned the field itself would drop them unwritten.
TEST(CoopOwedRowsSetter, NothingButTheSetterReplacesTheSessionRecord) {
    const QRegularExpression assignment(QStringLiteral(R"(\bprogress\.coop_progress\s*=(?!=))"));
    const fs::path sources = fs::path(quelvar::build_paths::source_dir()) / "src";
    const fs::path setter = sources / "app" / "modes" / "coop" / "quelvar_app_coop_owed_rows.cpp";
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(sources)) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h") || entry.path() == setter) continue;
        const QStringList lines = QString::fromStdString(quelvar::testing::read_file(entry.path())).split('\n');
        for (qsizetype line = 0; line < lines.size(); ++line) {
            if (assignment.match(lines[line]).hasMatch()) {
                found.push_back(fs::relative(entry.path(), sources).string() + ":" + std::to_string(line + 1));
            }
        }
    }
    EXPECT_EQ(found, std::vector<std::string>{}) << "assigned without set_coop_progress";
    EXPECT_NE(quelvar::testing::read_file(setter).find("app.progress.coop_progress = std::move(record);"),
              std::string::npos)
        << "the setter itself is where the field is assigned";
}

}  // namespace test_coop_owed_rows_kept
