// Sound requests: mute switches, volume, the one-shot and aliased roads, the click of themed
// buttons and switches with its debounce, and the payout clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <sstream>

#include <QApplication>
#include <QAudioDevice>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMediaDevices>
#include <QMouseEvent>
#include <QTimer>

#include <spdlog/sinks/ostream_sink.h>

#include "core/log/logger.h"
#include "fixtures/config_fixture.h"
#include "fixtures/qt_app.h"
#include "fixtures/temp_dir.h"
#include "ui/foundation/sound.h"
#include "ui/widgets/themed_button.h"

namespace fs = std::filesystem;
namespace ui = quelvar::ui;
using nlohmann::ordered_json;
using quelvar::testing::TempDir;
using quelvar::testing::write_file;
using Kind = ui::RecordingSoundBackend::Kind;
using Call = ui::RecordingSoundBackend::Call;

namespace {

// A short, valid PCM wave file: 10 ms of silence.
std::string silent_wave() {
    // 80 samples at 8000 per second last 0.01 s, and at two bytes each they make 160 bytes of
    // sound data.
    const std::uint32_t rate = 8000, samples = 80;
    std::string bytes;
    // Wave files store numbers low byte first, whatever the machine's own order: 8000 is 0x1F40
    // and goes out as 40 1F 00 00.
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&](std::uint16_t v) {
        for (int i = 0; i < 2; ++i) bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    bytes += "RIFF";
    // The RIFF size counts the bytes after this field: 36 of remaining header plus 160 of data is
    // 196, in a file of 204 bytes. Changing the header fields means changing the 36.
    u32(36 + samples * 2);
    bytes += "WAVEfmt ";
    // The format block is 16 bytes long, the six fields from here to the bits per sample: PCM, one
    // channel, rate, bytes per second, bytes per frame, bits.
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    // One channel of two-byte samples: 8000 * 2 = 16000 bytes per second. This must agree with the
    // frame size and the bit depth written next.
    u32(rate * 2);
    u16(2);
    u16(16);
    bytes += "data";
    u32(samples * 2);
    // Samples of 16 bits are signed, so zero is the middle of the wave and sounds as silence.
    bytes.append(samples * 2, '\0');
    return bytes;
}

// Each test gets its own folder, player and fake clock. Requests go to the player and the test
// reads from the recorder what reached the backend, so no sound device is needed.
class UiSound : public ::testing::Test {
protected:
    void SetUp() override {
        quelvar::testing::ensure_qapplication();
        // Every file holds the same wave bytes, even the .mp3, so a test that sees a different
        // road for it sees a choice made by name and not by content. The capital name is there for
        // the check on letter case.
        for (const char* name : {"app_button.wav", "app_notification.wav", "app_payout.wav", "app_slot_result.wav",
                                 "app_engine.wav", "APP_LOUD.WAV", "app_slot_rolling_sound.mp3"}) {
            write_file(sounds / name, silent_wave());
        }
        fresh_player();
    }
    // The installed player's clock reads this fixture, so it has to go before the fixture's
    // members are destroyed, or a later request in the process would read a dead object.
    void TearDown() override { ui::install_app_sound(nullptr); }

    // A player over the test's folders with a recorder and a clock the test moves.
    void fresh_player() {
        // The plain pointer has to be taken before the move hands the backend to the player. A new
        // backend also starts with an empty list of calls, which lets one test run many cases.
        auto backend = std::make_unique<ui::RecordingSoundBackend>();
        recorder = backend.get();
        // The clock reads the member at each request, so assigning to it moves the player's time
        // without any waiting.
        player = std::make_unique<ui::AppSound>(std::move(backend), sounds, settings_file, [this] { return now; });
    }
    // The value is copied into the function the player keeps, because the argument is gone by the
    // time a sound is requested. Without a value the player is told there is no live record, and
    // it falls back to the settings file.
    void live(std::optional<ordered_json> settings) {
        player->set_live_settings(this, [settings] { return settings; });
    }
    // This refers to the current player's list. Fetch it again after fresh_player, which destroys
    // the old recorder.
    std::vector<Call>& calls() { return recorder->calls; }

    // Must stay declared before the two paths below, which are built from it in order of
    // declaration.
    TempDir dir;
    fs::path sounds = dir / "sounds";
    fs::path settings_file = dir / "user" / "app_settings.json";
    // Milliseconds. Only the tests move this clock, so the debounce and payout results do not
    // depend on how fast the machine runs.
    std::int64_t now = 1'000'000;
    // Not owned: it lives inside the player's backend, and stays usable after the player is handed
    // to install_app_sound, until that player is removed.
    ui::RecordingSoundBackend* recorder = nullptr;
    // Null once a test has moved it into install_app_sound; from then on requests go through the
    // process-wide functions.
    std::unique_ptr<ui::AppSound> player;
};

// A one-shot sound reaches the backend without its alias, so the alias given to play never shows
// up here.
Call one_shot(const fs::path& file, double volume) { return {Kind::OneShot, "", file, false, volume}; }
Call aliased(std::string alias, const fs::path& file, bool loop, double volume) {
    return {Kind::Aliased, std::move(alias), file, loop, volume};
}
Call stop(std::string alias) { return {Kind::Stop, std::move(alias), {}, false, 0.0}; }

// The size check leaves this helper at once on a mismatch, which keeps the loop from reading past
// the shorter list. The calling test still runs on.
void expect_calls(const std::vector<Call>& got, const std::vector<Call>& expected) {
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE("call " + std::to_string(i));
        EXPECT_EQ(got[i].kind, expected[i].kind);
        EXPECT_EQ(got[i].alias, expected[i].alias);
        EXPECT_EQ(got[i].file, expected[i].file);
        EXPECT_EQ(got[i].loop, expected[i].loop);
        // The volume comes from a division such as 37 / 100, so it is compared with room for
        // rounding in the last digits.
        EXPECT_DOUBLE_EQ(got[i].volume, expected[i].volume);
    }
}

// Each case goes from settings to the exact backend calls. A muted request stops its alias instead
// of playing, a wave that does not loop goes out as a one-shot, and a looping or mp3 sound keeps
// its alias.
TEST_F(UiSound, MuteVolumeAndRoads) {
    const auto s = [&](const char* name) { return sounds / name; };
    struct Case {
        const char* what;
        // Empty means the player is never given a source of live settings, as before the
        // application is up.
        std::optional<ordered_json> live;
        std::optional<std::string> file_text;  // app_settings.json while no live settings exist
        std::string file, alias;
        bool loop;
        std::vector<Call> expected;
    };
    // Volume is a percentage held to full: 37 plays at 0.37 and 150 at 1.0, while 0 and below
    // mute. A live record that is an object decides alone, even when the file says otherwise; an
    // array in its place is ignored. From the file a volume of 20 leaves the sound at 1.0, yet a
    // volume of 0 there still mutes.
    const std::vector<Case> cases = {
        {"nothing known: full volume",
         {},
         {},
         "app_engine.wav",
         "qv_engine_sound",
         false,
         {one_shot(s("app_engine.wav"), 1.0)}},
        {"all sounds off: the alias is stopped",
         ordered_json{{"all_sounds_enabled", false}, {"sound_volume", 100}},
         {},
         "app_engine.wav",
         "qv_engine_sound",
         false,
         {stop("qv_engine_sound")}},
        {"all sounds off as 0",
         ordered_json{{"all_sounds_enabled", 0}},
         {},
         "app_engine.wav",
         "qv_engine_sound",
         false,
         {stop("qv_engine_sound")}},
        {"volume 0 mutes",
         ordered_json{{"all_sounds_enabled", true}, {"sound_volume", 0}},
         {},
         "app_engine.wav",
         "qv_engine_sound",
         false,
         {stop("qv_engine_sound")}},
        {"negative volume mutes",
         ordered_json{{"sound_volume", -5}},
         {},
         "app_engine.wav",
         "qv_engine_sound",
         false,
         {stop("qv_engine_sound")}},
        {"spin off mutes the result sound under any alias",
         ordered_json{{"spin_sounds_enabled", false}},
         {},
         "app_slot_result.wav",
         "qv_app_sound",
         false,
         {stop("qv_app_sound")}},
        {"spin off mutes any file under the rolling alias",
         ordered_json{{"spin_sounds_enabled", false}},
         {},
         "app_engine.wav",
         "qv_slot_rolling",
         false,
         {stop("qv_slot_rolling")}},
        {"spin off leaves other sounds",
         ordered_json{{"spin_sounds_enabled", false}},
         {},
         "app_engine.wav",
         "qv_engine_sound",
         false,
         {one_shot(s("app_engine.wav"), 1.0)}},
        {"spin names match exactly",
         ordered_json{{"spin_sounds_enabled", false}},
         {},
         "APP_LOUD.WAV",
         "QV_SLOT_RESULT",
         false,
         {one_shot(s("APP_LOUD.WAV"), 1.0)}},
        {"live volume 37",
         ordered_json{{"sound_volume", 37}},
         {},
         "app_notification.wav",
         "qv_popup_sound",
         false,
         {one_shot(s("app_notification.wav"), 0.37)}},
        {"live volume above 100 is full",
         ordered_json{{"sound_volume", 150}},
         {},
         "app_engine.wav",
         "qv_engine_sound",
         false,
         {one_shot(s("app_engine.wav"), 1.0)}},
        {"live record without a volume",
         ordered_json::object(),
         {},
         "app_engine.wav",
         "qv_engine_sound",
         false,
         {one_shot(s("app_engine.wav"), 1.0)}},
        {"live volume on the aliased road",
         ordered_json{{"sound_volume", 80}},
         {},
         "app_slot_rolling_sound.mp3",
         "qv_slot_rolling",
         false,
         {aliased("qv_slot_rolling", s("app_slot_rolling_sound.mp3"), false, 0.8)}},
        {"file mutes before the application is up",
         {},
         R"({"all_sounds_enabled": false})",
         "app_engine.wav",
         "qv_engine_sound",
         false,
         {stop("qv_engine_sound")}},
        {"file with a byte-order mark",
         {},
         "\xEF\xBB\xBF{\"all_sounds_enabled\": false}",
         "app_engine.wav",
         "qv_engine_sound",
         false,
         {stop("qv_engine_sound")}},
        {"file never sets the volume",
         {},
         R"({"sound_volume": 20})",
         "app_engine.wav",
         "qv_engine_sound",
         false,
         {one_shot(s("app_engine.wav"), 1.0)}},
        {"file that is a list mutes nothing",
         {},
         R"([{"all_sounds_enabled": false}])",
         "app_engine.wav",
         "qv_engine_sound",
         false,
         {one_shot(s("app_engine.wav"), 1.0)}},
        {"broken file mutes nothing",
         {},
         "{all_sounds",
         "app_engine.wav",
         "qv_engine_sound",
         false,
         {one_shot(s("app_engine.wav"), 1.0)}},
        {"live record wins over the file",
         ordered_json{{"all_sounds_enabled", true}},
         R"({"all_sounds_enabled": false})",
         "app_engine.wav",
         "qv_engine_sound",
         false,
         {one_shot(s("app_engine.wav"), 1.0)}},
        {"live record that is not a record falls back to the file",
         ordered_json::array(),
         R"({"sound_volume": 0})",
         "app_engine.wav",
         "qv_engine_sound",
         false,
         {stop("qv_engine_sound")}},
        {"empty file name stops the alias", {}, {}, "", "qv_slot_rolling", false, {stop("qv_slot_rolling")}},
        {"empty file name and alias do nothing", {}, {}, "", "", false, {}},
        {"muted without an alias does nothing",
         ordered_json{{"all_sounds_enabled", false}},
         {},
         "app_engine.wav",
         "",
         false,
         {}},
        {"missing file does nothing", {}, {}, "nope.wav", "qv_engine_sound", false, {}},
        {"capital wave name is one-shot",
         {},
         {},
         "APP_LOUD.WAV",
         "qv_app_sound",
         false,
         {one_shot(s("APP_LOUD.WAV"), 1.0)}},
        {"looping wave takes the aliased road",
         {},
         {},
         "app_button.wav",
         "qv_btn_click",
         true,
         {aliased("qv_btn_click", s("app_button.wav"), true, 1.0)}},
        {"mp3 takes the aliased road",
         {},
         {},
         "app_slot_rolling_sound.mp3",
         "qv_slot_rolling",
         false,
         {aliased("qv_slot_rolling", s("app_slot_rolling_sound.mp3"), false, 1.0)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the case before wrote, or its mute would leak into cases that expect no
        // file. Removing a file that is not there is no error.
        fs::remove(settings_file);
        if (c.file_text) write_file(settings_file, *c.file_text);
        fresh_player();
        if (c.live) live(c.live);
        // Runs after both settings sources are in place, since muting is decided at the moment of
        // the request.
        player->play(c.file, c.alias, c.loop);
        expect_calls(calls(), c.expected);
    }
}

// One player answers both questions, so an answer kept from the first read would fail the second.
TEST_F(UiSound, SettingsFileIsReadAfreshAtEveryRequest) {
    write_file(settings_file, R"({"all_sounds_enabled": false})");
    EXPECT_TRUE(player->is_muted("app_engine.wav", "qv_engine_sound"));
    write_file(settings_file, R"({"all_sounds_enabled": true})");
    EXPECT_FALSE(player->is_muted("app_engine.wav", "qv_engine_sound"));
}

TEST_F(UiSound, StopOnlyWithAnAlias) {
    // An empty alias names nothing to stop and must not reach the backend at all.
    player->stop("");
    player->stop("qv_slot_rolling");
    expect_calls(calls(), {stop("qv_slot_rolling")});
}

TEST_F(UiSound, ClickDebounce) {
    struct Press {
        std::int64_t at;
        bool suppressed = false;
    };
    struct Case {
        const char* what;
        std::vector<Press> presses;
        int sounds;
    };
    // A press sounds when at least 150 ms have passed since the stamp, and a press that comes too
    // soon leaves the stamp where it was. In the steady run 0, 200 and 400 sound, while 100 and
    // 300 are dropped. In the fifth case the suppressed press at 100 leaves the stamp at 0, so 150
    // sounds; had it moved the stamp, only 50 ms would have passed.
    const std::vector<Case> cases = {
        {"100 ms apart: one sound", {{0}, {100}}, 1},
        {"200 ms apart: two sounds", {{0}, {200}}, 2},
        {"149 ms is too soon, 150 is not", {{0}, {149}, {150}}, 2},
        {"a steady run 100 ms apart sounds on every second press", {{0}, {100}, {200}, {300}, {400}}, 3},
        {"a suppressed press does not move the stamp", {{0}, {100, true}, {150}}, 2},
        {"a suppressed first press leaves the next one free", {{0, true}, {10}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_player();
        for (const auto& p : c.presses) {
            // Times restart at the same base in every case, which works because the fresh player
            // carries no stamp over.
            now = 5'000'000 + p.at;
            player->button_clicked(p.suppressed);
        }
        EXPECT_EQ(static_cast<int>(calls().size()), c.sounds);
        for (const auto& call : calls()) EXPECT_EQ(call.file, sounds / "app_button.wav");
    }
}

TEST_F(UiSound, AMutedClickStillMovesTheStamp) {
    bool muted = true;
    // Captured by reference, so flipping the flag changes what the player reads at its next
    // request without setting the source again.
    player->set_live_settings(this, [&]() -> std::optional<ordered_json> {
        return ordered_json{{"all_sounds_enabled", !muted}};
    });
    player->button_clicked();
    muted = false;
    now += 100;
    player->button_clicked();
    now += 50;
    player->button_clicked();
    // The muted click reaches the backend as a stop of the click's alias. The record has no
    // volume, so the click that sounds does so at full.
    expect_calls(calls(), {stop("qv_btn_click"), one_shot(sounds / "app_button.wav", 1.0)});
}

// The wait left is the payout's length, 1300 ms by default, less the time since it was requested,
// and never below 0: after 1000 ms, 300 remain.
TEST_F(UiSound, PayoutClock) {
    EXPECT_EQ(player->payout_remaining_delay_ms(), 0);  // never played
    player->play("app_payout.wav", "qv_payout_sound");
    struct Probe {
        std::int64_t after;
        int remaining;
    };
    // Kept apart because the loop overwrites the clock; every probe counts from the same start,
    // not from the probe before.
    const std::int64_t start = now;
    for (const Probe& p : std::vector<Probe>{{0, 1300}, {1000, 300}, {1299, 1}, {1300, 0}, {5000, 0}}) {
        now = start + p.after;
        EXPECT_EQ(player->payout_remaining_delay_ms(), p.remaining) << p.after;
    }
    // The argument replaces the default length, and 2000 ms have also run out by now.
    EXPECT_EQ(player->payout_remaining_delay_ms(2000), 0);  // now is 5000 ms after

    // A muted payout leaves the clock alone, so a celebration box is not held back.
    live(ordered_json{{"all_sounds_enabled", false}});
    player->play("app_payout.wav", "qv_payout_sound");
    // Had the muted request restarted the clock, this would be 1300, since no time has passed
    // since it.
    EXPECT_EQ(player->payout_remaining_delay_ms(), 0);

    // The payout alias starts the clock even when its file is missing.
    live(std::nullopt);
    // With no live record and no settings file nothing mutes this request, so it is the alias, not
    // a sound that played, that starts the clock.
    player->play("missing.wav", "qv_payout_sound");
    EXPECT_EQ(player->payout_remaining_delay_ms(), 1300);
}

TEST_F(UiSound, ProcessWideFunctionsNeedAnInstalledPlayer) {
    // Without an installed player the calls below do nothing and the wait is 0. The fixture's own
    // player exists all the while, but is not used until it is installed.
    ui::install_app_sound(nullptr);
    ui::play_app_sound("app_engine.wav", "qv_engine_sound");
    ui::stop_app_sound("qv_engine_sound");
    ui::play_button_click_sound();
    EXPECT_EQ(ui::get_payout_sound_remaining_delay_ms(), 0);
    EXPECT_TRUE(calls().empty());

    ui::install_app_sound(std::move(player));
    ui::play_app_sound("app_payout.wav", "qv_payout_sound");
    // Stopping the sound does not reset the payout clock, so the full 1300 ms are still reported
    // below.
    ui::stop_app_sound("qv_payout_sound");
    ui::stop_app_sound("");
    EXPECT_EQ(ui::get_payout_sound_remaining_delay_ms(), 1300);
    expect_calls(calls(), {one_shot(sounds / "app_payout.wav", 1.0), stop("qv_payout_sound")});
}

TEST_F(UiSound, ProgramPlayerUsesTheConfiguredFolders) {
    quelvar::testing::ConfigSandbox sandbox;
    const auto cfg = sandbox.build();
    // Only the mute question is put to this player and nothing is played, so the test makes no
    // sound. The settings file is written after the player is built, and the changed answer shows
    // that it reads the configured user folder.
    auto program = ui::make_app_sound(cfg);
    EXPECT_FALSE(program->is_muted("app_engine.wav", "qv_engine_sound"));
    write_file(cfg.USER_DATA_DIR / "app_settings.json", R"({"all_sounds_enabled": false})");
    EXPECT_TRUE(program->is_muted("app_engine.wav", "qv_engine_sound"));
}

// --- themed widgets ---

void mouse_click(QWidget& widget, Qt::MouseButton button = Qt::LeftButton) {
    // The centre lies inside the button for press and release alike; Qt drops a click whose
    // release falls outside.
    const QPointF at = QRectF(widget.rect()).center();
    const QPointF global = widget.mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, button, button, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    // The buttons still held after a release are none, unlike at the press. Events are sent
    // directly, so the click has been handled when this function returns.
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &release);
}

// Qt buttons go down on the space bar's press and click on its release, so both events are needed.
void key_click(QWidget& widget, Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(&widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(&widget, &release);
}

TEST_F(UiSound, ThemedButtonsAndSwitchesClickOnMouseActivationOnly) {
    QWidget window;
    window.resize(300, 100);
    auto* button = new ui::ThemedButton(QStringLiteral("Spin"), &window);
    button->setGeometry(10, 10, 120, 40);
    auto* quiet = new ui::ThemedButton(QStringLiteral("Quiet"), &window);
    quiet->setGeometry(10, 55, 120, 40);
    quiet->set_suppress_click_sound(true);
    auto* toggle = new ui::ThemedSwitch(QStringLiteral("Sounds"), &window);
    toggle->setGeometry(150, 10, 120, 40);
    window.show();

    int button_clicks = 0, quiet_clicks = 0;
    // Counted apart from the sounds, so the test can tell a silenced click from one that never
    // happened.
    QObject::connect(button, &QPushButton::clicked, [&] { ++button_clicks; });
    QObject::connect(quiet, &QPushButton::clicked, [&] { ++quiet_clicks; });
    ui::install_app_sound(std::move(player));

    enum class How { Mouse, RightMouse, Space, Code };
    // The time is an offset from t0, and the number of sounds is the running total after the step,
    // not what the step adds.
    struct Step {
        const char* what;
        QAbstractButton* widget;
        How how;
        std::int64_t at;
        int sounds_after;
    };
    const std::int64_t t0 = 7'000'000;
    // The steps share one player and one stamp, so their order matters. The switch at 4000 moves
    // the stamp and silences the button at 4050. The suppressed button at 6000 does not, so the
    // click at 6100 sounds. Seven of the button's eight steps activate it, all but the right
    // click.
    const std::vector<Step> steps = {
        {"mouse click sounds", button, How::Mouse, 0, 1},
        {"100 ms later: debounced", button, How::Mouse, 100, 1},
        {"200 ms after the first: sounds", button, How::Mouse, 200, 2},
        {"space bar is silent", button, How::Space, 1000, 2},
        {"a click by code is silent", button, How::Code, 2000, 2},
        {"right button does not activate", button, How::RightMouse, 3000, 2},
        {"switch by mouse sounds", toggle, How::Mouse, 4000, 3},
        {"button 50 ms after the switch: shared debounce", button, How::Mouse, 4050, 3},
        {"switch by keyboard is silent", toggle, How::Space, 5000, 3},
        {"suppressed button is silent", quiet, How::Mouse, 6000, 3},
        {"a later click still sounds", button, How::Mouse, 6100, 4},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        // Set before the event goes out, because the sound is requested while the event is being
        // handled.
        now = t0 + s.at;
        switch (s.how) {
            case How::Mouse: mouse_click(*s.widget); break;
            case How::RightMouse: mouse_click(*s.widget, Qt::RightButton); break;
            case How::Space: key_click(*s.widget, Qt::Key_Space); break;
            case How::Code: s.widget->click(); break;
        }
        EXPECT_EQ(static_cast<int>(calls().size()), s.sounds_after);
    }
    for (const auto& call : calls()) EXPECT_EQ(call.file, sounds / "app_button.wav");
    // Every activation still ran: the debounce only silences the sound.
    EXPECT_EQ(button_clicks, 7);
    // Suppressing the sound does not suppress the click itself.
    EXPECT_EQ(quiet_clicks, 1);
    EXPECT_FALSE(toggle->isChecked());  // toggled by mouse, then back by keyboard

    button->setEnabled(false);
    // Moves well past the debounce, so the silence that follows comes from the button being
    // disabled.
    now += 10'000;
    mouse_click(*button);
    EXPECT_EQ(static_cast<int>(calls().size()), 4);
    EXPECT_EQ(button_clicks, 7);
}

// --- Qt playback ---

TEST_F(UiSound, QtPlaybackNeverFailsAndReportsAMissingDeviceOnce) {
    std::ostringstream log_text;
    // The sink writes into the local stream by reference, so it must leave the shared logger
    // before this test returns.
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(log_text);
    auto log = quelvar::logging::get_logger("sound");
    log->sinks().push_back(sink);

    {
        // The inner block destroys the backend while the sink is still attached, so messages from
        // its shutdown are counted too.
        auto backend = ui::make_qt_sound_backend();
        const fs::path wave = sounds / "app_button.wav";
        backend->play_one_shot(wave, 0.5);
        backend->play_one_shot(wave, 0.5);
        // The same alias is started again while it may still be looping, then stopped, and an
        // alias that never played is stopped as well. None of this may throw.
        backend->play_aliased("qv_slot_rolling", wave, true, 0.3);
        backend->play_aliased("qv_slot_rolling", wave, false, 0.3);
        backend->stop_aliased("qv_slot_rolling");
        backend->stop_aliased("qv_never_played");
        // Qt audio does part of its work through the event loop, so it runs for 100 ms before the
        // backend goes.
        QEventLoop loop;
        QTimer::singleShot(100, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // Takes off the sink added above, which is the last in the list as long as nothing adds
    // another in between.
    log->sinks().pop_back();

    const std::string text = log_text.str();
    // Counts every appearance of the message, each search starting one character past the last
    // find.
    std::size_t reports = 0;
    for (auto at = text.find("No audio output device"); at != std::string::npos;
         at = text.find("No audio output device", at + 1)) {
        ++reports;
    }
    // The expected count depends on the machine: four play requests give one report where there is
    // no output device, and none where there is one.
    const bool headless = QMediaDevices::defaultAudioOutput().isNull();
    EXPECT_EQ(reports, headless ? 1u : 0u) << text;
}

}  // namespace
