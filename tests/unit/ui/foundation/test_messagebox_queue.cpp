// The box queue: the answers of the box functions, boxes one after another, requests from
// worker threads (answered by a box the main thread built), no box without a main window, the
// drain at shutdown and the celebration held back for the payout sound.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include "fixtures/qt_app.h"
#include "fixtures/temp_dir.h"
#include "ui/foundation/messagebox.h"
#include "ui/foundation/sound.h"

namespace ui = quelvar::ui;
using ui::BoxResult;
using ui::MessageDialog;

namespace {

std::string text(BoxResult r) {
    switch (r) {
        case BoxResult::none: return "none";
        case BoxResult::ok: return "ok";
        case BoxResult::yes: return "true";
        case BoxResult::no: return "false";
    }
    return "?";
}
std::string text(bool b) { return b ? "true" : "false"; }
std::string text(std::optional<bool> b) { return b ? text(*b) : "none"; }

using quelvar::testing::send_key;
QPushButton* button(MessageDialog& box, const char* label) {
    for (QPushButton* b : box.button_widgets())
        if (b->text() == QString::fromUtf8(label)) return b;
    ADD_FAILURE() << "no button " << label;
    return nullptr;
}

bool on_main_thread() { return QThread::currentThread() == QCoreApplication::instance()->thread(); }

// Runs the main thread's events until `done` or the time is up.
bool pump_queue_until(const std::function<bool()>& done, int timeout_ms = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeout_ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void pump_for(int ms) {
    QElapsedTimer clock;
    clock.start();
    pump_queue_until([&] { return clock.elapsed() >= ms; }, ms + 1000);
}

// Runs `fn` on a thread of its own; the future holds its text answer.
std::future<std::string> on_worker(std::function<std::string()> fn) {
    auto task = std::make_shared<std::packaged_task<std::string()>>(std::move(fn));
    std::future<std::string> answer = task->get_future();
    std::thread([task] { (*task)(); }).detach();
    return answer;
}

bool ready(std::future<std::string>& f) { return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }

struct Seen {
    QString title;
    std::vector<QString> labels;
    bool built_on_main = false;
    bool shown_on_main = false;
    bool active_while_shown = false;
    qint64 at_ms = 0;
    QWidget* parent = nullptr;
    QPointer<MessageDialog> box;
};

class UiBoxQueue : public ::testing::Test {
protected:
    void SetUp() override {
        quelvar::testing::ensure_qapplication();
        clock.start();
        // A fault that leaves a box unanswered fails the test instead of hanging it.
        watchdog = std::make_unique<QTimer>();
        watchdog->setSingleShot(true);
        QObject::connect(watchdog.get(), &QTimer::timeout, [] {
            ADD_FAILURE() << "a caller waited 10 s for its box";
            ui::drain_dialog_queue_on_teardown();
        });
        watchdog->start(10000);
    }
    void TearDown() override {
        watchdog.reset();
        ui::set_box_answerer({});
        ui::drain_dialog_queue_on_teardown();
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* box = dynamic_cast<MessageDialog*>(window)) box->close_box();
        ui::set_root_window(nullptr);
        pump_for(40);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(ui::is_dialog_active());
        ui::set_translator({});
        ui::install_app_sound(nullptr);
    }

    // Every box is recorded, then `act` answers it from the event loop, as a person would.
    void answer_with(std::function<void(MessageDialog&)> act) {
        ui::set_box_answerer([this, act](MessageDialog& box) {
            Seen s;
            s.title = box.windowTitle();
            for (QPushButton* b : box.button_widgets()) s.labels.push_back(b->text());
            s.built_on_main = box.thread() == QCoreApplication::instance()->thread();
            s.shown_on_main = on_main_thread();
            s.active_while_shown = ui::is_dialog_active();
            s.at_ms = clock.elapsed();
            s.parent = box.parentWidget();
            s.box = &box;
            seen.push_back(s);
            if (!act) return;
            QPointer<MessageDialog> target(&box);
            QTimer::singleShot(0, &box, [target, act] {
                if (target) act(*target);
            });
        });
    }

    std::vector<Seen> seen;
    QElapsedTimer clock;
    std::unique_ptr<QTimer> watchdog;
};

using Act = std::function<void(MessageDialog&)>;
Act escape() {
    return [](MessageDialog& b) { send_key(&b, Qt::Key_Escape); };
}
Act close_window() {
    return [](MessageDialog& b) { b.close(); };
}
Act return_on(const char* label) {
    return [label](MessageDialog& b) { send_key(button(b, label), Qt::Key_Return, QStringLiteral("\r")); };
}
Act space_on(const char* label) {
    return [label](MessageDialog& b) { send_key(button(b, label), Qt::Key_Space, QStringLiteral(" ")); };
}
Act click(const char* label) {
    return [label](MessageDialog& b) { button(b, label)->click(); };
}

TEST_F(UiBoxQueue, AnswersOfTheBoxFunctions) {
    using Call = std::function<std::string()>;
    const Call info = [] { return text(ui::showinfo("T", "<b>Info</b>")); };
    const Call warning = [] { return text(ui::showwarning("T", "Warning")); };
    const Call error = [] { return text(ui::showerror("T", "Error")); };
    const Call celebration = [] { return text(ui::showcelebration("T", "Prize")); };
    const Call yes_no = [] { return text(ui::askyesno("T", "Sure?")); };
    const Call yes_no_cancel = [] { return text(ui::askyesnocancel("T", "Save?")); };
    const Call confirm = [] { return text(ui::askconfirm("T", "Delete?")); };
    const Call ok_cancel = [] { return text(ui::askokcancel("T", "Launch?")); };
    struct Case {
        const char* name;
        Call call;
        Act act;
        const char* expected;
        std::vector<QString> labels;
    };
    const std::vector<QString> ok = {"OK"};
    const std::vector<QString> yn = {"Yes", "No"};
    const std::vector<QString> ync = {"Yes", "No", "Cancel"};
    const std::vector<QString> cc = {"Confirm", "Cancel"};
    const std::vector<QString> oc = {"OK", "Cancel"};
    const std::vector<Case> cases = {
        {"showinfo Escape", info, escape(), "ok", ok},
        {"showinfo Return", info, return_on("OK"), "ok", ok},
        {"showwarning closed", warning, close_window(), "ok", ok},
        {"showerror Space", error, space_on("OK"), "ok", ok},
        {"showcelebration closed", celebration, close_window(), "ok", ok},
        {"askyesno Return", yes_no, return_on("Yes"), "true", yn},
        {"askyesno Return on a focused No", yes_no, return_on("No"), "true", yn},
        {"askyesno Space on No", yes_no, space_on("No"), "false", yn},
        {"askyesno Space on Yes", yes_no, space_on("Yes"), "true", yn},
        {"askyesno Escape", yes_no, escape(), "false", yn},
        {"askyesno closed", yes_no, close_window(), "false", yn},
        {"askyesnocancel closed", yes_no_cancel, close_window(), "none", ync},
        {"askyesnocancel Escape", yes_no_cancel, escape(), "none", ync},
        {"askyesnocancel Cancel", yes_no_cancel, click("Cancel"), "none", ync},
        {"askyesnocancel Space on Cancel", yes_no_cancel, space_on("Cancel"), "none", ync},
        {"askyesnocancel No", yes_no_cancel, click("No"), "false", ync},
        {"askyesnocancel Return on Cancel", yes_no_cancel, return_on("Cancel"), "true", ync},
        {"askconfirm Return", confirm, return_on("Cancel"), "true", cc},
        {"askconfirm Space on Cancel", confirm, space_on("Cancel"), "false", cc},
        {"askconfirm Escape", confirm, escape(), "false", cc},
        {"askconfirm closed", confirm, close_window(), "false", cc},
        {"askokcancel OK", ok_cancel, click("OK"), "true", oc},
        {"askokcancel Cancel", ok_cancel, click("Cancel"), "false", oc},
        {"askokcancel Escape", ok_cancel, escape(), "false", oc},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seen.clear();
        answer_with(c.act);
        EXPECT_EQ(c.call(), c.expected);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].labels, c.labels);
        EXPECT_TRUE(seen[0].active_while_shown);
        EXPECT_FALSE(ui::is_dialog_active());
    }
}

TEST_F(UiBoxQueue, ConfirmLabels) {
    struct Case {
        const char* name;
        std::string_view confirm;
        std::string_view cancel;
        bool translated;
        std::vector<QString> labels;
    };
    const std::vector<Case> cases = {
        {"defaults", "Confirm", "Cancel", true, {"Confirm", "Cancel"}},
        {"given texts are kept", "Delete run", "Keep it", true, {"Delete run", "Keep it"}},
        {"empty texts without a translator", "", "", false, {"Confirm", "Cancel"}},
        {"empty texts are translated", "", "", true, {"[btn_ok]", "[btn_cancel]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seen.clear();
        ui::set_translator(c.translated ? ui::Translator([](const std::string& key) { return "[" + key + "]"; })
                                        : ui::Translator());
        answer_with(escape());
        EXPECT_FALSE(ui::askconfirm("Title", "Body", c.confirm, c.cancel));
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].labels, c.labels);
    }
}

TEST_F(UiBoxQueue, ABoxAskedForWhileAnotherIsOpenWaitsItsTurn) {
    // The first box's timer asks for a second box (a deeper nested wait); the first box is
    // answered a little later. Each caller gets its own answer, and the second box opens only
    // after the first has closed.
    std::string second_answer;
    qint64 first_answered_at = -1;
    bool first_finished_when_second_shown = false;
    ui::set_box_answerer([&](MessageDialog& box) {
        Seen s;
        s.title = box.windowTitle();
        s.at_ms = clock.elapsed();
        s.box = &box;
        seen.push_back(s);
        QPointer<MessageDialog> target(&box);
        if (box.windowTitle() == "first") {
            QTimer::singleShot(0, [&] { second_answer = text(ui::askyesno("second", "Second?")); });
            QTimer::singleShot(30, [&, target] {
                first_answered_at = clock.elapsed();
                if (target) target->choose(BoxResult::yes);
            });
        } else {
            first_finished_when_second_shown = seen.front().box.isNull() || seen.front().box->is_finished();
            QTimer::singleShot(0, [target] {
                if (target) send_key(target, Qt::Key_Escape);
            });
        }
    });
    const bool first = ui::askyesno("first", "First?");
    EXPECT_TRUE(first);
    EXPECT_EQ(second_answer, "false");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].title, "first");
    EXPECT_EQ(seen[1].title, "second");
    EXPECT_TRUE(first_finished_when_second_shown);
    EXPECT_GE(seen[1].at_ms - first_answered_at, 15) << "the next box follows about 20 ms later";
}

TEST_F(UiBoxQueue, AWorkersBoxIsBuiltAndShownOnTheMainThread) {
    QWidget root;
    ui::set_root_window(&root);
    answer_with(return_on("No"));
    std::atomic<bool> worker_was_main{true};
    auto answer = on_worker([&worker_was_main] {
        worker_was_main = on_main_thread();
        return text(ui::askyesno("From a worker", "Overwrite?"));
    });
    ASSERT_TRUE(pump_queue_until([&] { return ready(answer); }));
    EXPECT_EQ(answer.get(), "true");
    EXPECT_FALSE(worker_was_main.load());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].built_on_main);
    EXPECT_TRUE(seen[0].shown_on_main);
    EXPECT_TRUE(seen[0].active_while_shown);
    EXPECT_EQ(seen[0].parent, &root) << "a box asked for without a parent belongs to the main window";
}

TEST_F(UiBoxQueue, AWorkerWaitsBehindTheBoxOnScreen) {
    QWidget root;
    ui::set_root_window(&root);
    std::optional<std::future<std::string>> worker;
    ui::set_box_answerer([&](MessageDialog& box) {
        Seen s;
        s.title = box.windowTitle();
        s.built_on_main = on_main_thread();
        s.box = &box;
        seen.push_back(s);
        QPointer<MessageDialog> target(&box);
        if (box.windowTitle() == "on screen") {
            worker = on_worker([] { return text(ui::askyesnocancel("behind", "Save?")); });
            // Answered once the worker's request has queued up behind it.
            QTimer::singleShot(50, [target] {
                if (target) target->choose(BoxResult::ok);
            });
        } else {
            QTimer::singleShot(0, [target] {
                if (target) button(*target, "No")->click();
            });
        }
    });
    EXPECT_EQ(text(ui::showinfo("on screen", "First")), "ok");
    ASSERT_TRUE(worker.has_value());
    ASSERT_TRUE(pump_queue_until([&] { return ready(*worker); }));
    EXPECT_EQ(worker->get(), "false");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].title, "behind");
    EXPECT_TRUE(seen[1].built_on_main);
}

TEST_F(UiBoxQueue, WithoutAMainWindowAWorkerGetsItsDefaultAtOnce) {
    // Nothing may build a window off the main thread, and nothing pumps events here: the worker
    // must come back on its own, with the default answer, and no box may have been built.
    struct Case {
        const char* name;
        std::function<std::string()> call;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"showinfo", [] { return text(ui::showinfo("T", "M")); }, "ok"},
        {"showcelebration", [] { return text(ui::showcelebration("T", "M")); }, "ok"},
        {"askyesno", [] { return text(ui::askyesno("T", "M")); }, "false"},
        {"askyesnocancel", [] { return text(ui::askyesnocancel("T", "M")); }, "none"},
        {"askconfirm", [] { return text(ui::askconfirm("T", "M")); }, "false"},
        {"askokcancel", [] { return text(ui::askokcancel("T", "M")); }, "false"},
    };
    answer_with(click("Yes"));
    for (const bool had_window : {false, true}) {
        if (had_window) {
            // A main window that has gone counts as none.
            auto root = std::make_unique<QWidget>();
            ui::set_root_window(root.get());
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (had_window ? " after the window went" : ""));
            auto answer = on_worker(c.call);
            const bool came_back = answer.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
            if (!came_back) ui::drain_dialog_queue_on_teardown();  // release it, then fail
            ASSERT_TRUE(came_back);
            EXPECT_EQ(answer.get(), c.expected);
        }
    }
    EXPECT_TRUE(seen.empty());
    EXPECT_FALSE(ui::is_dialog_active());
}

TEST_F(UiBoxQueue, ClosingTheMainWindowReleasesWaitingWorkers) {
    auto root = std::make_unique<QWidget>();
    ui::set_root_window(root.get());
    answer_with(nullptr);  // nobody answers
    auto first = on_worker([] { return text(ui::askyesno("shown", "M")); });
    ASSERT_TRUE(pump_queue_until([&] { return seen.size() == 1; }));
    auto second = on_worker([] { return text(ui::askyesnocancel("waiting", "M")); });
    ASSERT_TRUE(pump_queue_until([] { return ui::is_dialog_active(); }));
    pump_for(30);
    root.reset();
    ASSERT_TRUE(pump_queue_until([&] { return ready(first) && ready(second); }));
    EXPECT_EQ(first.get(), "false");
    EXPECT_EQ(second.get(), "none");
    EXPECT_TRUE(seen[0].box.isNull()) << "the box went with its parent";
    pump_for(50);
    EXPECT_EQ(seen.size(), 1u) << "nothing else was shown";
    EXPECT_FALSE(ui::is_dialog_active());
}

TEST_F(UiBoxQueue, ShutdownDrainWakesEveryCallerWithItsDefault) {
    QWidget root;
    ui::set_root_window(&root);
    answer_with(nullptr);  // boxes stay open
    auto first = on_worker([] { return text(ui::askyesno("worker one", "M")); });
    ASSERT_TRUE(pump_queue_until([&] { return seen.size() == 1; }));
    auto second_asking = std::make_shared<std::atomic<bool>>(false);
    auto second = on_worker([second_asking] {
        *second_asking = true;
        return text(ui::askyesnocancel("worker two", "M"));
    });
    // A new thread may wait a while for the processor: its request must have joined the queue
    // before the drain, or it would open a box of its own afterwards.
    ASSERT_TRUE(pump_queue_until([&] { return second_asking->load(); }));
    pump_for(50);  // its request has joined the queue
    std::atomic<bool> drained{false};
    // The main thread's own caller waits in its nested loop when the drain comes.
    QTimer::singleShot(60, [&] {
        ui::drain_dialog_queue_on_teardown();
        drained = true;
    });
    EXPECT_EQ(text(ui::showinfo("main", "M")), "ok");
    EXPECT_TRUE(drained.load());
    ASSERT_TRUE(pump_queue_until([&] { return ready(first) && ready(second); }));
    EXPECT_EQ(first.get(), "false");
    EXPECT_EQ(second.get(), "none");
    EXPECT_FALSE(ui::is_dialog_active());

    // The box still on screen changes nothing when it closes, and nothing follows it.
    ASSERT_EQ(seen.size(), 1u);
    ASSERT_FALSE(seen[0].box.isNull());
    seen[0].box->choose(BoxResult::yes);
    pump_for(60);
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_FALSE(ui::is_dialog_active());
    ui::drain_dialog_queue_on_teardown();  // a second drain finds nothing

    // The queue stays usable.
    answer_with(click("Yes"));
    EXPECT_TRUE(ui::askyesno("after", "M"));
}

TEST_F(UiBoxQueue, EachShownBoxPlaysItsKindsSound) {
    quelvar::testing::TempDir dir;
    for (const char* file : {"app_notification.wav", "app_reward.wav", "app_wrong.wav"})
        quelvar::testing::write_file(dir / "sounds" / file, "RIFF");
    auto backend = std::make_unique<ui::RecordingSoundBackend>();
    ui::RecordingSoundBackend* recorder = backend.get();
    ui::install_app_sound(std::make_unique<ui::AppSound>(std::move(backend), dir / "sounds", dir / "none.json"));
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* sound;
    };
    const std::vector<Case> cases = {
        {"showinfo", [] { ui::showinfo(); }, "app_notification.wav"},
        // The questions' answers are dropped on purpose: only the sound is looked at here.
        {"askyesno", [] { std::ignore = ui::askyesno(); }, "app_notification.wav"},
        {"showwarning", [] { ui::showwarning(); }, "app_wrong.wav"},
        {"showerror", [] { ui::showerror(); }, "app_wrong.wav"},
        {"askconfirm", [] { std::ignore = ui::askconfirm(); }, "app_wrong.wav"},
        {"showcelebration", [] { ui::showcelebration(); }, "app_reward.wav"},
    };
    answer_with(escape());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder->calls.clear();
        c.call();
        ASSERT_EQ(recorder->calls.size(), 1u);
        EXPECT_EQ(recorder->calls[0].file.filename().string(), c.sound);
    }
}

TEST_F(UiBoxQueue, CelebrationWaitsForThePayoutSound) {
    // The payout sound started 800 ms "ago": the celebration waits the 500 ms left, and a
    // request that comes in meanwhile waits behind it. Half a second left, not less: the
    // set-up between the sound and the request, and the look 30 ms in, must both fall inside
    // the hold-back even when this thread is kept waiting for the processor.
    auto shift = std::make_shared<std::atomic<std::int64_t>>(0);
    ui::install_app_sound(
        std::make_unique<ui::AppSound>(std::make_unique<ui::RecordingSoundBackend>(), "/nonexistent", "",
                                       [shift] { return ui::AppSound::steady_now_ms() + shift->load(); }));
    ui::play_app_sound(ui::PAYOUT_SOUND, ui::sound_alias::PAYOUT);
    *shift = ui::PAYOUT_SOUND_DURATION_MS - 500;

    QWidget root;
    ui::set_root_window(&root);
    answer_with(escape());
    bool held_back_and_active = false;
    std::optional<std::future<std::string>> behind;
    QTimer::singleShot(30, [&] {
        held_back_and_active = seen.empty() && ui::is_dialog_active();
        behind = on_worker([] { return text(ui::showinfo("behind", "M")); });
    });
    const qint64 asked_at = clock.elapsed();
    EXPECT_EQ(text(ui::showcelebration("prize", "M")), "ok");
    ASSERT_TRUE(behind.has_value());
    ASSERT_TRUE(pump_queue_until([&] { return ready(*behind); }));
    EXPECT_EQ(behind->get(), "ok");
    EXPECT_TRUE(held_back_and_active);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].title, "prize");
    EXPECT_EQ(seen[1].title, "behind");
    EXPECT_GE(seen[0].at_ms - asked_at, 90);
    EXPECT_EQ(ui::get_payout_sound_remaining_delay_ms(), 0);
}

TEST_F(UiBoxQueue, CelebrationWithoutARecentPayoutOpensAtOnce) {
    ui::install_app_sound(
        std::make_unique<ui::AppSound>(std::make_unique<ui::RecordingSoundBackend>(), "/nonexistent", ""));
    answer_with(escape());
    // Held back, the box would open only once the payout window (1.3 s) had passed. Timers fall
    // due in the order of their deadlines, so a look due at half that window tells "at once"
    // from "held back" however slowly this machine runs: the box must be open by then.
    std::optional<std::size_t> shown_at_half_window;
    QTimer half_window;
    half_window.setSingleShot(true);
    half_window.setTimerType(Qt::PreciseTimer);
    QObject::connect(&half_window, &QTimer::timeout, [&] { shown_at_half_window = seen.size(); });
    half_window.start(ui::PAYOUT_SOUND_DURATION_MS / 2);
    EXPECT_EQ(text(ui::showcelebration("prize", "M")), "ok");
    ASSERT_EQ(seen.size(), 1u);
    if (shown_at_half_window) {
        EXPECT_EQ(*shown_at_half_window, 1u) << "held back for a payout sound that never played";
    }
}

}  // namespace
