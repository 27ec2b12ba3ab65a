/*
 * Carries a box request from any thread to the main thread and the answer back. run_box() fills a
 * shared Request and blocks its caller; process_queue() shows the request at the head of the
 * queue, which stays queued while its box is open. The answer reaches complete_request(), which
 * removes the request, wakes the caller and schedules the next look at the queue. One mutex guards
 * the queue, the active request and the completion state, while the root window, the dialogs and
 * the answerer are left to the main thread without a lock.
 */
#include "ui/foundation/messagebox.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>

#include <QApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include "core/log/logger.h"
#include "ui/foundation/messagebox_markup.h"
#include "ui/foundation/sound.h"

namespace quelvar::ui {
namespace {

constexpr int kNextBoxDelayMs = 20;
constexpr int kPayoutSoundWindowMs = 1300;

// Shared by the waiting caller, the queue and `active`, so it outlives whichever lets go first.
// The fields down to primary_result are filled by run_box() before the request is queued and not
// changed afterwards, which is why they are read without the lock.
struct Request {
    QPointer<QWidget> parent;
    BoxKind kind = BoxKind::info;
    QString title;
    QString message;
    std::vector<BoxButton> buttons;
    BoxResult default_result = BoxResult::none;
    BoxResult primary_result = BoxResult::none;

    // Guarded by the queue lock from here on.
    BoxResult result = BoxResult::none;
    // Goes from false to true once; `result` is final from then on.
    bool completed = false;
    std::condition_variable done;
    // The nested loop a main-thread caller waits in; set and cleared by that caller.
    QEventLoop* loop = nullptr;
    // Main thread only.
    QPointer<MessageDialog> dialog;
};
using RequestPtr = std::shared_ptr<Request>;

struct QueueState {
    std::mutex lock;
    std::deque<RequestPtr> queue;
    RequestPtr active;  // the request whose box is on screen
    // What workers check in place of `root`, which they must not touch.
    bool root_alive = false;
    // Main thread only.
    QPointer<QWidget> root;
    QMetaObject::Connection root_watch;
    BoxAnswerer answerer;
};

QueueState& state() {
    static QueueState s;
    return s;
}

std::shared_ptr<spdlog::logger> log() { return logging::get_logger("messagebox"); }

// False as well when there is no application object, so a caller must tell that case apart from
// being on a worker.
bool on_main_thread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

// False without an application, and also for a QCoreApplication or QGuiApplication, under which no
// QWidget may be created.
bool widgets_available() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

void process_queue();

void schedule_process(int delay_ms) {
    // A worker completes only requests that never joined the queue, so it has nothing to move on.
    // The check also keeps a null application from reaching the timer.
    if (!on_main_thread()) return;
    QTimer::singleShot(delay_ms, QCoreApplication::instance(), &process_queue);
}

// Wakes whoever waits for `request`. Call with the lock held: the main-thread caller clears its
// loop under the same lock before the loop goes away.
void wake_locked(Request& request) {
    request.done.notify_all();
    if (request.loop != nullptr) {
        QEventLoop* loop = request.loop;
        // Queued, because the waker may be on another thread and quit() must run in the loop's
        // own. A quit posted before exec() starts is delivered once it runs, so the wake-up is not
        // lost.
        QMetaObject::invokeMethod(
            loop, [loop] { loop->quit(); }, Qt::QueuedConnection);
    }
}

void complete_request(const RequestPtr& request, BoxResult answer) {
    QueueState& s = state();
    {
        std::lock_guard lock(s.lock);
        // The first answer wins. A box that closes after the drain, or after its caller gave up,
        // ends here and changes nothing.
        if (request->completed) return;
        request->completed = true;
        request->result = answer;
        s.queue.erase(std::remove(s.queue.begin(), s.queue.end(), request), s.queue.end());
        if (s.active == request) s.active.reset();
        wake_locked(*request);
    }
    // By timer and not by a direct call: this can run inside the answering box's own callback,
    // which should return before the next box is built.
    schedule_process(kNextBoxDelayMs);
}

const char* kind_name(BoxKind kind) {
    switch (kind) {
        case BoxKind::info: return "info";
        case BoxKind::warning: return "warning";
        case BoxKind::error: return "error";
        case BoxKind::question: return "question";
        case BoxKind::celebrate: return "celebrate";
    }
    return "info";
}

// A box that cannot be shown still answers, so that no caller waits for ever; the log keeps
// what the user would have read.
void complete_unshown(const RequestPtr& request, std::string_view why) {
    log()->warn("Message box ({}) answered with its default, {}: {}: {}", kind_name(request->kind), why,
                request->title.toStdString(), markup::plain_text(request->message).toStdString());
    complete_request(request, request->default_result);
}

void show_head() {
    QueueState& s = state();
    RequestPtr head;
    {
        std::lock_guard lock(s.lock);
        if (s.active) {
            if (!s.active->dialog.isNull()) return;  // its closing schedules the next box
            // The box was destroyed without an answer. Its request is still at the head of the
            // queue, so it is shown again in a new box.
            s.active.reset();
        }
        if (s.queue.empty()) return;
        // Only read, not removed: complete_request() or the drain takes it out. Until then
        // is_dialog_active() stays true.
        head = s.queue.front();
    }

    if (head->kind == BoxKind::celebrate) {
        const int remaining = get_payout_sound_remaining_delay_ms(kPayoutSoundWindowMs);
        // With 400 ms left, nothing is shown and the queue is looked at again in 400 ms. Requests
        // behind the celebration wait too, since the head is never skipped. Further calls in the
        // meantime may start more timers; once a box is up, their runs return at the active check.
        if (remaining > 0) {
            QTimer::singleShot(remaining, QCoreApplication::instance(), &process_queue);
            return;
        }
    }

    play_popup_sound(head->kind);

    if (!widgets_available()) {
        complete_unshown(head, "no widget application");
        return;
    }
    // Declared outside the try block so that the handler can delete a box that was built but
    // failed to show; it is still null if the constructor threw.
    MessageDialog* dialog = nullptr;
    try {
        // The QPointer is also null when the given parent was destroyed while the request waited;
        // the root window then takes its place.
        QWidget* parent = head->parent.isNull() ? s.root.data() : head->parent.data();
        // The box must not keep the request alive: if the caller has already returned, a late
        // answer finds nothing and is dropped.
        std::weak_ptr<Request> weak = head;
        dialog = new MessageDialog(parent, head->kind, head->title, head->message, head->buttons, head->default_result,
                                   head->primary_result, [weak](BoxResult answer) {
                                       if (RequestPtr request = weak.lock()) complete_request(request, answer);
                                   });
        {
            std::lock_guard lock(s.lock);
            head->dialog = dialog;
            // The lock was free since the head was read, so a drain may have completed the
            // request. Making it active then would keep is_dialog_active() true, because
            // complete_request() returns early and never clears it.
            if (!head->completed) s.active = head;
        }
        dialog->show_box();
    } catch (...) {
        // A box that cannot be shown still answers: its default, and the next box follows.
        log()->error("Message box could not be shown:\n{}", logging::describe_exception(std::current_exception()));
        delete dialog;
        complete_request(head, head->default_result);
        return;
    }
    if (s.answerer) {
        // Called through a copy, so an answerer that installs another one does not destroy the
        // function being run.
        const BoxAnswerer answerer = s.answerer;
        answerer(*dialog);
    }
}

void process_queue() {
    // Runs from timers and posted calls: nothing may escape into the event loop.
    try {
        show_head();
    } catch (const std::exception& error) {
        log()->error("Message box queue failed: {}", error.what());
    } catch (...) {
        log()->error("Message box queue failed");
    }
}

BoxResult wait_on_main_thread(const RequestPtr& request) {
    QueueState& s = state();
    // Each call has a loop of its own on the stack, so calls may nest: a box asked for while
    // another main-thread caller waits must finish before the outer call can return.
    QEventLoop loop;
    {
        std::lock_guard lock(s.lock);
        s.queue.push_back(request);
        // Set under the same lock as the push, so whoever completes the request also finds the
        // loop to wake.
        request->loop = &loop;
    }
    schedule_process(0);
    bool completed = false;
    {
        std::lock_guard lock(s.lock);
        completed = request->completed;
    }
    if (!completed) loop.exec();
    {
        std::lock_guard lock(s.lock);
        request->loop = nullptr;
        completed = request->completed;
    }
    // The loop also ends when the application quits; the caller still gets an answer.
    if (!completed) complete_request(request, request->default_result);
    std::lock_guard lock(s.lock);
    return request->result;
}

BoxResult wait_on_worker(const RequestPtr& request) {
    QueueState& s = state();
    std::unique_lock lock(s.lock);
    // Checked under the lock that the root's destruction takes, so the main thread cannot go
    // away between the check and the hand-over.
    if (!s.root_alive || !widgets_available()) {
        // complete_request() takes this lock itself, and std::mutex is not recursive.
        lock.unlock();
        complete_unshown(request, "no main window to show it on");
        return request->default_result;
    }
    s.queue.push_back(request);
    // Only posts the call, so holding the lock here cannot block. The main thread gets at the
    // queue once wait() below releases it.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &process_queue, Qt::QueuedConnection);
    // The predicate covers spurious wake-ups and a completion that comes before the wait begins.
    request->done.wait(lock, [&] { return request->completed; });
    return request->result;
}

BoxButton make_button(std::string_view key, std::string_view fallback, BoxResult value, ButtonStyle style) {
    return {QString::fromStdString(label(key, fallback)), value, style};
}

std::vector<BoxButton> ok_buttons() { return {make_button("btn_ok", "OK", BoxResult::ok, ButtonStyle::primary)}; }

// The default is `ok` too, so closing the box, a drain and a box that can't be shown all answer
// the same.
BoxResult notice(BoxKind kind, std::string_view title, std::string_view message, QWidget* parent) {
    return run_box(parent, kind, title, message, ok_buttons(), BoxResult::ok, BoxResult::ok);
}

QString given_or_label(std::string_view text, std::string_view key, std::string_view fallback) {
    return QString::fromStdString(text.empty() ? label(key, fallback) : std::string(text));
}

}  // namespace

BoxResult run_box(QWidget* parent, BoxKind kind, std::string_view title, std::string_view message,
                  std::vector<BoxButton> buttons, BoxResult default_result, BoxResult primary_result) {
    auto request = std::make_shared<Request>();
    request->parent = parent;
    request->kind = kind;
    request->title = QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size()));
    request->message = QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size()));
    request->buttons = std::move(buttons);
    request->default_result = default_result;
    request->primary_result = primary_result;
    // Lets the drain wake a caller without writing a result.
    request->result = default_result;

    if (on_main_thread()) {
        if (!widgets_available()) {
            complete_unshown(request, "no widget application");
            return request->default_result;
        }
        return wait_on_main_thread(request);
    }
    // Comes here because on_main_thread() is false without an application; there is no event loop
    // to post to.
    if (QCoreApplication::instance() == nullptr) {
        complete_unshown(request, "no application");
        return request->default_result;
    }
    return wait_on_worker(request);
}

BoxResult showinfo(std::string_view title, std::string_view message, QWidget* parent) {
    return notice(BoxKind::info, title, message, parent);
}

BoxResult showcelebration(std::string_view title, std::string_view message, QWidget* parent) {
    return notice(BoxKind::celebrate, title, message, parent);
}

BoxResult showerror(std::string_view title, std::string_view message, QWidget* parent) {
    return notice(BoxKind::error, title, message, parent);
}

BoxResult showwarning(std::string_view title, std::string_view message, QWidget* parent) {
    return notice(BoxKind::warning, title, message, parent);
}

bool askyesno(std::string_view title, std::string_view message, QWidget* parent) {
    return run_box(parent, BoxKind::question, title, message,
                   {make_button("btn_yes", "Yes", BoxResult::yes, ButtonStyle::primary),
                    make_button("btn_no", "No", BoxResult::no, ButtonStyle::gray)},
                   BoxResult::no, BoxResult::yes) == BoxResult::yes;
}

std::optional<bool> askyesnocancel(std::string_view title, std::string_view message, QWidget* parent) {
    // Cancel carries the same value as the default, so Cancel, closing and a box that could not be
    // shown all end as nullopt, while No stays a distinct false.
    const BoxResult answer = run_box(parent, BoxKind::question, title, message,
                                     {make_button("btn_yes", "Yes", BoxResult::yes, ButtonStyle::primary),
                                      make_button("btn_no", "No", BoxResult::no, ButtonStyle::gray),
                                      make_button("btn_cancel", "Cancel", BoxResult::none, ButtonStyle::gray)},
                                     BoxResult::none, BoxResult::yes);
    if (answer == BoxResult::yes) return true;
    if (answer == BoxResult::no) return false;
    return std::nullopt;
}

bool askconfirm(std::string_view title, std::string_view message, std::string_view confirm_text,
                std::string_view cancel_text, QWidget* parent) {
    // The buttons carry yes and no whatever their labels say, so the result does not depend on the
    // texts passed in.
    return run_box(parent, BoxKind::warning, title, message,
                   {{given_or_label(confirm_text, "btn_ok", "Confirm"), BoxResult::yes, ButtonStyle::primary},
                    {given_or_label(cancel_text, "btn_cancel", "Cancel"), BoxResult::no, ButtonStyle::gray}},
                   BoxResult::no, BoxResult::yes) == BoxResult::yes;
}

bool askokcancel(std::string_view title, std::string_view message, QWidget* parent) {
    return run_box(parent, BoxKind::question, title, message,
                   {make_button("btn_ok", "OK", BoxResult::yes, ButtonStyle::primary),
                    make_button("btn_cancel", "Cancel", BoxResult::no, ButtonStyle::gray)},
                   BoxResult::no, BoxResult::yes) == BoxResult::yes;
}

bool is_dialog_active() {
    QueueState& s = state();
    std::lock_guard lock(s.lock);
    return !s.queue.empty() || s.active != nullptr;
}

void drain_dialog_queue_on_teardown() {
    QueueState& s = state();
    std::lock_guard lock(s.lock);
    std::deque<RequestPtr> pending;
    // Includes the request on screen, since it stays queued until answered. With `active` cleared
    // as well, a later request is shown without waiting for the old box to close.
    pending.swap(s.queue);
    s.active.reset();
    // The result stays the default, so every woken caller returns its default answer.
    for (const RequestPtr& request : pending) {
        request->completed = true;
        wake_locked(*request);
    }
}

void set_root_window(QWidget* root) {
    QueueState& s = state();
    // Otherwise the end of an earlier window would mark the current one as gone and drain its
    // queue.
    if (s.root_watch) QObject::disconnect(s.root_watch);
    s.root = root;
    {
        std::lock_guard lock(s.lock);
        s.root_alive = root != nullptr;
    }
    if (root == nullptr) return;
    s.root_watch = QObject::connect(root, &QObject::destroyed, [] {
        // The lock is held only for the flag and released before the drain, which takes it again.
        // With the flag cleared first, a worker arriving in between gets its default instead of
        // joining a queue nobody will show.
        QueueState& st = state();
        {
            std::lock_guard lock(st.lock);
            st.root_alive = false;
        }
        // Without the window no worker's box will be shown: release everyone now.
        drain_dialog_queue_on_teardown();
    });
}

QWidget* root_window() { return state().root.data(); }

void set_box_answerer(BoxAnswerer answerer) { state().answerer = std::move(answerer); }

}  // namespace quelvar::ui
