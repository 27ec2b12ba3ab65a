// The profile panel and its editor inside the application: the panel drawn from the profile and
// the progress records once start-up is over, the editor opened from the panel, its choices and
// refusals, and what Save and Cancel leave on disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include "fixtures/app_sandbox.h"
#include "fixtures/qt_app.h"
#include "ui/foundation/elided_label.h"
#include "ui/foundation/tooltip.h"
#include "ui/profile/profile_block.h"
#include "ui/profile/profile_edit_dialog.h"
#include "ui/widgets/mode_tab_bar.h"

namespace {

namespace fs = std::filesystem;
namespace uip = quelvar::ui::profile;
using nlohmann::ordered_json;
using quelvar::app::QuelvarApp;
using quelvar::testing::read_file;
using quelvar::testing::save_to_gallery;
using quelvar::testing::write_file;
using namespace quelvar::testing::app;

// Creates the folders first because QImage::save does not, and the .png ending picks the format. A
// failed ASSERT leaves this helper but not the test that called it.
void write_png(const fs::path& path, QColor colour, int side) {
    fs::create_directories(path.parent_path());
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(QString::fromStdString(path.string())));
}

using quelvar::testing::left_press;
class ProfileBlockHub : public HubTest {
protected:
    // Writes the settings, texts and pictures but does not start the hub, so each test can still
    // put its own profile or career on disk first.
    void SetUp() override {
        write_file(sandbox.settings_file(), R"({"locale": "en"})");
        sandbox.write_localization(R"({"en": {
            "profile_edit_title": "Edit profile", "profile_local_nickname": "Nickname",
            "profile_avatar_label": "Avatar", "profile_edit_save": "Save", "btn_cancel": "Cancel",
            "msgbox_nickname_title": "Nickname", "msgbox_enter_nickname": "Please enter a nickname.",
            "competition_avatar_youtube_pending": "The channel icon is not ready yet.",
            "insignia_tooltip_academy_locked": "Academy locked", "insignia_tooltip_high_stakes_locked": "HS locked",
            "insignia_tooltip_knockout_locked": "KO locked", "insignia_tooltip_achievements_locked": "Ach locked"}})");
        // Nine different colours, so that one avatar taken for another shows up when pictures are
        // compared.
        const QColor avatar_colours[] = {QColor("#2d5f91"), QColor("#7c5c46"), QColor("#6b4f7d"),
                                         QColor("#4f7d62"), QColor("#7d6a4f"), QColor("#7d4f5f"),
                                         QColor("#8a7a43"), QColor("#486581"), QColor("#3d9140")};
        // Gives avatar_01 to avatar_09. The zero is part of the fixed text, so this naming works
        // up to nine files.
        for (int i = 0; i < 9; ++i)
            write_png(sandbox.assets / "avatars" / ("avatar_0" + std::to_string(i + 1) + ".png"), avatar_colours[i],
                      96);
        write_png(sandbox.assets / "avatars" / "youtube_icon_slot.png", QColor("#aa2222"), 96);
        for (const char* id :
             {"academy_silver_empty", "high_stakes_silver_empty", "knockout_silver_empty", "achievements_silver_empty"})
            write_png(sandbox.assets / "insignia" / (std::string(id) + ".png"), QColor("#555555"), 80);
    }
    // The career keeps the profile's channel as the competition's, as a submission leaves it: the
    // profile mirrors that channel from start-up on, and loses one the career does not name.
    void link_channel_in_career(const std::string& id, const std::string& title) {
        // A whole hub is started just to write the career through the application's own save, so
        // the file has the form a later start expects.
        sandbox.start_hub();
        app().competition.primary_competition_channel_id = id;
        app().competition.primary_competition_channel_title = title;
        app().save_tournament();
        // Ends this run, so that the test's own start() reads the channel back from disk instead
        // of finding it in memory.
        sandbox.hub.reset();
    }
    // The profile has to be on disk before the hub starts, as start-up reads it. An empty string
    // writes no file and leaves what is there. The returned reference lasts until the hub is
    // reset.
    QuelvarApp& start(const std::string& profile_json = {}) {
        if (!profile_json.empty()) write_file(sandbox.cfg.get_local_profile_path(), profile_json);
        sandbox.start_hub();
        return app();
    }
    // Looked up on each call instead of being kept, so it follows the application of the current
    // hub after a restart.
    uip::ProfileBlock* block() { return app().profile.profile_block_frame.data(); }
    // Opens the editor as a player does, with a press on the nickname, and gives null when none
    // came up. The window is not shown at once, so events are pumped until it is visible. The
    // result of that wait is not checked here; a test that depends on visibility checks it itself.
    uip::ProfileEditDialog* open_dialog() {
        left_press(block()->nickname_label());
        auto* dialog = dynamic_cast<uip::ProfileEditDialog*>(app().profile.profile_edit_dialog.data());
        if (dialog) pump_until([dialog] { return dialog->isVisible(); });
        return dialog;
    }
    // Finds the option's row and column by looking up its button in the application's map and then
    // in the dialog's grid. An unknown id throws from at(). A button that is not in the grid
    // leaves the starting -1 values, which match no real cell.
    std::pair<int, int> cell(uip::ProfileEditDialog* dialog, const std::string& id) {
        QAbstractButton* button = app().profile.profile_avatar_option_buttons.at(id).data();
        int row = -1, column = -1, rs = 0, cs = 0;
        dialog->avatars_grid()->getItemPosition(dialog->avatars_grid()->indexOf(button), &row, &column, &rs, &cs);
        return {row, column};
    }
};

TEST_F(ProfileBlockHub, PanelShowsTheProfileWithFourLockedMedalsAfterStartUp) {
    link_channel_in_career("UC1", "Ana Drives");
    // The channel id is the one linked in the career just above; the two have to agree for the
    // line to survive start-up.
    start(R"({"local_nickname": "Ana", "youtube_channel_id": "UC1", "youtube_channel_title": "Ana Drives"})");
    ASSERT_NE(block(), nullptr);
    EXPECT_EQ(block()->nickname_label()->text(), QStringLiteral("Ana"));
    EXPECT_EQ(block()->channel_label()->text(), QStringLiteral("Ana Drives"));
    EXPECT_TRUE(block()->channel_shown());
    EXPECT_FALSE(block()->avatar_label()->pixmap().isNull());
    // Indexed together with MEDAL_SLOTS, so the order here has to follow the order of the slots.
    const char* tips[] = {"Academy locked", "HS locked", "KO locked", "Ach locked"};
    for (std::size_t i = 0; i < uip::MEDAL_SLOTS.size(); ++i) {
        const std::string_view slot = uip::MEDAL_SLOTS[i];
        EXPECT_FALSE(block()->medal_label(slot)->pixmap().isNull()) << slot;
        ASSERT_NE(block()->medal_tooltip(slot), nullptr) << slot;
        EXPECT_EQ(block()->medal_tooltip(slot)->get().toStdString(), tips[i]) << slot;
    }
    // The list of medal specs is empty for a fresh career, yet four pictures are held: locked
    // slots are drawn too.
    EXPECT_EQ(app().get_profile_medal_specs(), ordered_json::array());
    EXPECT_EQ(app().profile.profile_medal_images.size(), 4u);

    // Clearing the channel takes the line out; the redraw keeps the same tooltips.
    quelvar::ui::Tooltip* academy_tip = block()->medal_tooltip("academy");
    app().sync_local_profile_channel("", "");
    EXPECT_FALSE(block()->channel_shown());
    EXPECT_EQ(block()->medal_tooltip("academy"), academy_tip);
    save_to_gallery(*block(), "profile_block_hub");
}

// Start-up draws the medal strip once and decodes the avatar once for the panel and the academy's
// track, and those are the pictures a fresh drawing gives; a changed avatar file is read anew.
class ProfileFault : public ProfileBlockHub {};

TEST_F(ProfileFault, StartUpDrawsTheStripOnceAndDecodesTheAvatarOnce) {
    QuelvarApp& app = start(R"({"local_nickname": "Ana", "avatar_id": "avatar_03"})");
    // The counters are read before the test asks for any drawing, so they cover start-up alone.
    EXPECT_EQ(app.profile.medal_strip_renders, 1);
    EXPECT_EQ(app.profile.avatar_decodes, 1);
    // These copies are the baseline that the forced redraws further down are compared with.
    std::vector<QImage> medals;
    for (const std::string_view slot : uip::MEDAL_SLOTS)
        medals.push_back(block()->medal_label(slot)->pixmap().toImage());
    const QImage avatar = block()->avatar_label()->pixmap().toImage();
    const QImage photo = app.academy.academy_progress_avatar_photo.toImage();
    const fs::path file = sandbox.assets / "avatars" / "avatar_03.png";
    // QImage treats pictures in different formats as unequal, so the file is brought to the
    // photo's format first. Equality also shows that the academy's photo keeps the file's full
    // size, with no scaling or cropping.
    EXPECT_EQ(photo, QImage(QString::fromStdString(file.string())).convertToFormat(photo.format()));

    app.render_profile_medal_strip();
    for (std::size_t i = 0; i < uip::MEDAL_SLOTS.size(); ++i)
        EXPECT_EQ(block()->medal_label(uip::MEDAL_SLOTS[i])->pixmap().toImage(), medals[i]) << uip::MEDAL_SLOTS[i];
    // Forgets the remembered decoding, so the update has to read the file again. The same pictures
    // must come out, which shows that the shared decoding at start-up changed nothing.
    app.profile.last_decoded_avatar = {};
    app.update_profile_block();
    EXPECT_EQ(block()->avatar_label()->pixmap().toImage(), avatar);
    EXPECT_EQ(app.academy.academy_progress_avatar_photo.toImage(), photo);

    // The path and size stay the same and last_decoded_avatar is left alone this time, so the
    // application has to notice by itself that the content changed.
    write_png(file, QColor("#ee0000"), 96);
    app.update_profile_block();
    const QImage changed = app.academy.academy_progress_avatar_photo.toImage();
    // The middle of the 96 by 96 picture.
    EXPECT_EQ(changed.pixelColor(48, 48), QColor("#ee0000")) << "the old decoding served for a changed file";
    EXPECT_NE(block()->avatar_label()->pixmap().toImage(), avatar);
}

TEST_F(ProfileBlockHub, ClickOpensOneEditorWithNineAvatarsInRowsOfFour) {
    start(R"({"local_nickname": "Ana", "avatar_id": "avatar_03"})");
    uip::ProfileEditDialog* dialog = open_dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->nickname_text(), QStringLiteral("Ana"));
    auto& buttons = app().profile.profile_avatar_option_buttons;
    // This profile has no channel id, so the nine avatars are all there is and the channel icon
    // gets no option.
    EXPECT_EQ(buttons.size(), 9u);
    EXPECT_FALSE(buttons.contains(std::string(uip::YOUTUBE_ICON_OPTION_ID)));
    // Avatars fill rows of four from index 0: avatar_05 has index 4, so row 4 / 4 = 1 and column 4
    // % 4 = 0; avatar_09 has index 8, so row 2 and column 0.
    EXPECT_EQ(cell(dialog, "avatar_01"), std::make_pair(0, 0));
    EXPECT_EQ(cell(dialog, "avatar_05"), std::make_pair(1, 0));
    EXPECT_EQ(cell(dialog, "avatar_09"), std::make_pair(2, 0));
    EXPECT_TRUE(dialog->is_highlighted("avatar_03"));
    save_to_gallery(*dialog, "profile_edit_dialog");

    // A second click brings the same window forward.
    left_press(block()->avatar_label());
    EXPECT_EQ(app().profile.profile_edit_dialog.data(), dialog);
    // Counts the real windows as well, since a second editor could exist without the application's
    // pointer showing it.
    const QWidgetList windows = QApplication::topLevelWidgets();
    EXPECT_EQ(std::count_if(windows.begin(), windows.end(),
                            [](QWidget* w) { return dynamic_cast<uip::ProfileEditDialog*>(w) != nullptr; }),
              1);
}

TEST_F(ProfileBlockHub, NoEditorWhileASpinRuns) {
    QuelvarApp& app = start();
    // One flag is raised at a time and lowered again before the next, so each kind of spin has to
    // block the editor by itself.
    for (bool* flag : {&app.tournament.spin_animation_active, &app.high_stakes.high_stakes_spin_animation_active,
                       &app.knockout.knockout_spin_animation_active}) {
        *flag = true;
        left_press(block()->nickname_label());
        EXPECT_EQ(app.profile.profile_edit_dialog.data(), nullptr);
        *flag = false;
    }
}

TEST_F(ProfileBlockHub, SaveStoresTheTrimmedNicknameAndAvatarRenamesAndSavesTheCareer) {
    QuelvarApp& app = start(R"({"local_nickname": "Player 1", "avatar_id": "avatar_02"})");
    // Taken before the save, like the sequence number below, so that the checks afterwards compare
    // against the state the editor started from.
    const fs::path career = sandbox.cfg.resolve_progress_file_path();
    const std::int64_t seq_before = app.progress.save_seq;
    uip::ProfileEditDialog* dialog = open_dialog();
    ASSERT_NE(dialog, nullptr);
    dialog->nickname_entry()->clear();
    // Pasted with a line break and well over 30 characters.
    dialog->nickname_entry()->insert(QStringLiteral("  Neo\nRacer of the northern loop circuit"));
    // The line break became a blank and the text was cut to 30 characters, with the two leading
    // blanks counted. Trimming waits until saving, so the stored name has 28 characters.
    EXPECT_EQ(dialog->nickname_text(), QStringLiteral("  Neo Racer of the northern lo"));
    app.profile.profile_avatar_option_buttons.at("avatar_07")->click();
    EXPECT_TRUE(dialog->is_highlighted("avatar_07"));
    // Created just before the click, so that the save's log line falls inside the capture.
    LogCapture log;
    dialog->save_button()->click();

    // Parsed from the file, so the checks see what was really written and not the values in
    // memory.
    const ordered_json stored = ordered_json::parse(read_file(sandbox.cfg.get_local_profile_path()));
    EXPECT_EQ(stored["local_nickname"], "Neo Racer of the northern lo");
    EXPECT_EQ(stored["avatar_id"], "avatar_07");
    // The starting profile named no source; choosing one of the local avatars writes it out.
    EXPECT_EQ(stored["leaderboard_avatar_source"], "local_avatar");
    EXPECT_EQ(app.vars.name.get(), "Neo Racer of the northern lo");
    EXPECT_TRUE(fs::exists(career));
    // Exactly one more than before: a rename that also triggered a save of its own would give two.
    EXPECT_EQ(app.progress.save_seq, seq_before + 1);
    // Wider than the panel's room, the nickname shows its head elided and the whole in its tooltip.
    const auto* nickname = dynamic_cast<quelvar::ui::ElidedLabel*>(block()->nickname_label());
    ASSERT_NE(nickname, nullptr);
    EXPECT_EQ(nickname->full_text(), QStringLiteral("Neo Racer of the northern lo"));
    // The last character shown is the ellipsis, so it is dropped before comparing; what remains
    // must be the start of the full name.
    EXPECT_TRUE(QStringLiteral("Neo Racer of the northern lo").startsWith(nickname->text().chopped(1)));
    ASSERT_NE(nickname->full_text_tooltip(), nullptr);
    EXPECT_EQ(nickname->full_text_tooltip()->get(), QStringLiteral("Neo Racer of the northern lo"));
    // The dash after previous_channel stands for a profile without a channel, and the previous
    // source is reported as local_avatar although the profile file did not give one.
    EXPECT_TRUE(
        log.contains("Profile save: public avatar selection "
                     "previous_channel=- previous_avatar=avatar_02 "
                     "previous_source=local_avatar next_avatar=avatar_07 "
                     "next_source=local_avatar"))
        << log.text();
    // Saving closes the editor and also drops the buttons and images kept for it, so nothing is
    // left pointing at widgets of a closed window.
    EXPECT_EQ(app.profile.profile_edit_dialog.data(), nullptr);
    EXPECT_TRUE(app.profile.profile_avatar_option_buttons.empty());
    EXPECT_TRUE(app.profile.profile_avatar_option_images.empty());
}

TEST_F(ProfileBlockHub, BlankNicknameIsRefusedAndNothingWritten) {
    QuelvarApp& app = start(R"({"local_nickname": "Ana"})");
    uip::ProfileEditDialog* dialog = open_dialog();
    ASSERT_NE(dialog, nullptr);
    // Removed while the editor is open, so that any write at all would show as the file coming
    // back, even one with unchanged content.
    fs::remove(sandbox.cfg.get_local_profile_path());
    // Not empty as typed, but nothing is left after trimming, so the refusal has to look at the
    // trimmed name.
    dialog->nickname_entry()->setText(QStringLiteral("     "));
    dialog->save_button()->click();
    // Compares the whole list, so a second message box would fail it as well as a wrong text.
    EXPECT_EQ(boxes(), (std::vector<std::string>{"Nickname | Please enter a nickname."}));
    EXPECT_FALSE(fs::exists(sandbox.cfg.get_local_profile_path()));
    // The same window stays open with the text as typed, so the player can correct it.
    EXPECT_EQ(app.profile.profile_edit_dialog.data(), dialog);
    EXPECT_EQ(dialog->nickname_text(), QStringLiteral("     "));
}

TEST_F(ProfileBlockHub, CancelLeavesEverythingUntouched) {
    QuelvarApp& app = start(R"({"local_nickname": "Ana"})");
    // The raw text is kept, so even a rewrite with the same values in another layout would count
    // as a change.
    const std::string before = read_file(sandbox.cfg.get_local_profile_path());
    const std::int64_t seq_before = app.progress.save_seq;
    // The first round leaves by the Cancel button, the second by closing the window; both have to
    // end in the same state. The second also shows that the editor opens again after a cancel.
    for (int way = 0; way < 2; ++way) {
        uip::ProfileEditDialog* dialog = open_dialog();
        ASSERT_NE(dialog, nullptr);
        // Both a new name and a new avatar are pending when the editor goes, so neither may leak
        // out on the way.
        dialog->nickname_entry()->setText(QStringLiteral("Changed"));
        app.profile.profile_avatar_option_buttons.at("avatar_05")->click();
        if (way == 0) {
            dialog->cancel_button()->click();
        } else {
            dialog->close();
        }
        EXPECT_EQ(app.profile.profile_edit_dialog.data(), nullptr);
        // The pending avatar choice goes with the editor; one left behind could be mistaken for a
        // choice in the next one.
        EXPECT_FALSE(app.profile.profile_edit_avatar_var);
        EXPECT_TRUE(app.profile.profile_avatar_option_buttons.empty());
        EXPECT_EQ(read_file(sandbox.cfg.get_local_profile_path()), before);
        EXPECT_EQ(app.progress.save_seq, seq_before);
        EXPECT_EQ(app.get_local_nickname(), "Ana");
    }
}

TEST_F(ProfileBlockHub, ChannelIdPutsTheChannelIconOptionFirst) {
    link_channel_in_career("UC1", "Ana Drives");
    start(
        R"({"local_nickname": "Ana", "avatar_id": "avatar_04", "leaderboard_avatar_source": "youtube_icon",
            "youtube_channel_id": "UC1", "youtube_channel_title": "Ana Drives"})");
    uip::ProfileEditDialog* dialog = open_dialog();
    ASSERT_NE(dialog, nullptr);
    // The channel icon takes the first cell and moves every avatar on by one, so avatar_01 lands
    // in column 1.
    EXPECT_EQ(cell(dialog, std::string(uip::YOUTUBE_ICON_OPTION_ID)), std::make_pair(0, 0));
    EXPECT_EQ(cell(dialog, "avatar_01"), std::make_pair(0, 1));
    save_to_gallery(*dialog, "profile_edit_dialog_channel");
}

// Adds nothing to its base; it gives the test below a suite name of its own.
class NicknameFault : public ProfileBlockHub {};

// The tournament page's nickname field shows the name the tournament runs under: a renamed
// profile renames it there at once, unless the player had typed a name of their own.
TEST_F(NicknameFault, TheTournamentNicknameFieldFollowsTheRenamedProfile) {
    struct Case {
        const char* what;
        const char* typed;  // what the player typed into the field first; empty: nothing
        // Expected both in the field and in the application's name variable once the profile has
        // been saved.
        const char* shown;
    };
    const std::vector<Case> cases = {
        {"the field held the profile's name", "", "Ada"},
        {"the player typed a name of their own", "Speedy", "Speedy"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case runs in a hub of its own, so this reference and the widget pointers below end
        // with the reset at the foot of the loop.
        QuelvarApp& app = start(R"({"local_nickname": "Player 1", "avatar_id": "avatar_02"})");
        // Setting the mode does not build the page by itself; the update and the pumped events
        // have to follow before the nickname field can be found.
        app.tournament.main_menu_mode = "tournament";
        app.update_main_content_mode();
        pump_events(50);
        auto* field = sandbox.hub->root()->findChild<QLineEdit*>(
            QString::fromLatin1(quelvar::ui::MODE_TAB_NICKNAME_ENTRY_NAME.data()));
        ASSERT_NE(field, nullptr);
        // Both cases start from a field that shows the profile's name. Without that, the first
        // case could not tell a field that follows from one that never matched.
        ASSERT_EQ(field->text(), QStringLiteral("Player 1"));
        if (*c.typed) {
            // With everything selected, insert() replaces the old name, and Qt treats it as an
            // edit, whereas setText() counts as a change made by the program.
            field->selectAll();
            field->insert(QString::fromLatin1(c.typed));
        }

        uip::ProfileEditDialog* dialog = open_dialog();
        ASSERT_NE(dialog, nullptr);
        // The profile gets the same new name in both cases, so a different result can come only
        // from what was typed into the field.
        dialog->nickname_entry()->setText(QStringLiteral("Ada"));
        dialog->save_button()->click();
        pump_events(50);

        EXPECT_EQ(field->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(app.vars.name.get(), c.shown);
        // The hub goes before the files do, so that a running application cannot write them again
        // after their removal.
        sandbox.hub.reset();
        // The next case starts from no career at all.
        const fs::path career = sandbox.cfg.resolve_progress_file_path();
        // The backup goes too, so that no older career can be picked up from it. Removing a file
        // that does not exist is no error for fs::remove, so it does not matter which of these
        // were written.
        for (const fs::path& file : {career, fs::path(career.string() + ".bak"),
                                     sandbox.cfg.get_pipeline_state_file_path(), sandbox.cfg.get_local_profile_path()})
            fs::remove(file);
    }
}

}  // namespace
