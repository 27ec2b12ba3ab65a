#pragma once
// A mode screen as the main window gets it: the widget, its presenter held under it (found again
// by the holder's object name), and the hub's hooks into the presenter, set while both live and
// dropped before the presenter goes; both go with the hub when the window outlives it. Main
// thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "app/hub/state/spin_state.h"
#include "app/screens/main_window/screen_factories.h"

namespace quelvar::app {

class QuelvarApp;

// The composed screen and its presenter (owned under the screen); both null when there is none.
template <class Screen, class Presenter>
struct HeldScreen {
    Screen* screen = nullptr;
    Presenter* presenter = nullptr;
};

namespace presenter_holder_detail {

// Deletes `holder` when the hub goes first.
void tie_to_hub_life(QuelvarApp& app, QObject* holder);
// The widget named `screen_name`: `root` itself or one below it.
QWidget* find_named_widget(const QWidget* root, std::string_view screen_name);
// The direct child of `screen` named `holder_name`.
QObject* find_holder(QWidget& screen, std::string_view holder_name);

template <class Presenter>
class PresenterHolder : public QObject {
public:
    PresenterHolder(QWidget& screen, std::string_view holder_name, std::unique_ptr<Presenter> presenter,
                    std::function<void()> drop_hooks)
        : QObject(&screen), presenter_(std::move(presenter)), drop_hooks_(std::move(drop_hooks)) {
        setObjectName(QString::fromUtf8(holder_name.data(), static_cast<qsizetype>(holder_name.size())));
    }
    // The hooks reach the presenter: they go first.
    ~PresenterHolder() override {
        if (drop_hooks_) drop_hooks_();
    }
    PresenterHolder(const PresenterHolder&) = delete;
    PresenterHolder& operator=(const PresenterHolder&) = delete;
    Presenter* presenter() const { return presenter_.get(); }

private:
    std::unique_ptr<Presenter> presenter_;
    std::function<void()> drop_hooks_;
};

}  // namespace presenter_holder_detail

// The operations the hub keeps to reach a mode screen of its own (its cover, its overlay).
template <class Presenter>
using ScreenOperationsOf = decltype(std::declval<Presenter&>().screen_operations());

// What ties one mode's screen to its presenter and the hub.
template <class Screen, class Presenter>
struct HeldScreenKind {
    std::string_view screen_name;  // the screen widget's object name
    std::string_view holder_name;  // the holder's object name under the screen
    std::function<Screen*(QWidget* parent, QuelvarApp& app)> make_screen;
    // Where the hub keeps the presenter's slot drawing and its screen operations.
    std::function<std::optional<state::PreviewSlotOperations>&(QuelvarApp& app)> slot_hook;
    std::function<std::optional<ScreenOperationsOf<Presenter>>&(QuelvarApp& app)> screen_hook;
};

// The screen and its presenter, hooks set, marked built.
template <class Screen, class Presenter>
HeldScreen<Screen, Presenter> build_held_screen(const HeldScreenKind<Screen, Presenter>& kind, QWidget* parent,
                                                QuelvarApp& app) {
    Screen* screen = kind.make_screen(parent, app);
    auto* holder = new presenter_holder_detail::PresenterHolder<Presenter>(
        *screen, kind.holder_name, std::make_unique<Presenter>(app, *screen),
        [&app, slot_hook = kind.slot_hook, screen_hook = kind.screen_hook] {
            slot_hook(app) = std::nullopt;
            screen_hook(app) = std::nullopt;
        });
    kind.slot_hook(app) = holder->presenter()->slot_operations();
    kind.screen_hook(app) = holder->presenter()->screen_operations();
    presenter_holder_detail::tie_to_hub_life(app, holder);
    holder->presenter()->mark_built();
    return {screen, holder->presenter()};
}

// The composed screen under `root` (or `root` itself); empty when there is none.
template <class Screen, class Presenter>
HeldScreen<Screen, Presenter> find_held_screen(const HeldScreenKind<Screen, Presenter>& kind, const QWidget* root) {
    auto* screen = dynamic_cast<Screen*>(presenter_holder_detail::find_named_widget(root, kind.screen_name));
    if (!screen) return {};
    auto* holder = dynamic_cast<presenter_holder_detail::PresenterHolder<Presenter>*>(
        presenter_holder_detail::find_holder(*screen, kind.holder_name));
    return {screen, holder ? holder->presenter() : nullptr};
}

// The main window's factory for a screen that `build` makes and `find` finds again under a root:
// its refresh reaches the presenter only while the screen lives.
template <class Screen, class Presenter>
main_window::ScreenFactory held_screen_factory(
    std::function<HeldScreen<Screen, Presenter>(QWidget* parent, QuelvarApp& app)> build,
    std::function<HeldScreen<Screen, Presenter>(const QWidget* root)> find) {
    main_window::ScreenFactory factory;
    factory.build = [build = std::move(build), find = std::move(find)](QWidget* parent, QuelvarApp& app) {
        const HeldScreen<Screen, Presenter> parts = build(parent, app);
        main_window::ModeScreenParts shown;
        shown.frame = parts.screen;
        shown.refresh_all = [find, screen = QPointer<Screen>(parts.screen)] {
            if (!screen) return;
            if (Presenter* presenter = find(screen.data()).presenter) presenter->refresh_all();
        };
        return shown;
    };
    return factory;
}

// The same for the kind.
template <class Screen, class Presenter>
main_window::ScreenFactory held_screen_factory(HeldScreenKind<Screen, Presenter> kind) {
    return held_screen_factory<Screen, Presenter>(
        [kind](QWidget* parent, QuelvarApp& app) { return build_held_screen(kind, parent, app); },
        [kind](const QWidget* root) { return find_held_screen(kind, root); });
}

}  // namespace quelvar::app
