#include "app/screens/knockout/knockout_screen_factory.h"

#include <memory>

#include <QObject>
#include <QPointer>

#include "app/hub/quelvar_app.h"
#include "app/screens/knockout/knockout_presenter.h"
#include "ui/foundation/qt_text.h"
#include "ui/screens/knockout/knockout_screen.h"
#include "ui/screens/knockout/object_names.h"

namespace quelvar::app::knockout {

namespace knockout_screen_factory_detail {

constexpr const char* HOLDER_NAME = "quelvar_knockout_presenter_holder";

// Holds the presenter under the screen and the hub's hooks into it; the hooks are dropped
// before the presenter they reach, and both go with the hub when the window outlives it.
class PresenterHolder : public QObject {
public:
    PresenterHolder(QuelvarApp& app, ui::knockout::KnockoutScreen& screen)
        : QObject(&screen), app_(app), presenter_(std::make_unique<KnockoutPresenter>(app, screen)) {
        setObjectName(HOLDER_NAME);
        app_.spin.knockout_ctk_frame = presenter_->slot_operations();
        app_.knockout.knockout_screen = presenter_->screen_operations();
    }
    ~PresenterHolder() override {
        app_.spin.knockout_ctk_frame = std::nullopt;
        app_.knockout.knockout_screen = std::nullopt;
    }
    PresenterHolder(const PresenterHolder&) = delete;
    PresenterHolder& operator=(const PresenterHolder&) = delete;
    KnockoutPresenter* presenter() const { return presenter_.get(); }

private:
    QuelvarApp& app_;
    std::unique_ptr<KnockoutPresenter> presenter_;
};

}  // namespace knockout_screen_factory_detail

using namespace knockout_screen_factory_detail;

KnockoutScreenParts build_knockout_screen(QWidget* parent, QuelvarApp& app) {
    auto* screen = new ui::knockout::KnockoutScreen(parent, app.cfg().DEV_TOOLS_ENABLED,
                                                    [&app](const std::string& key) { return app.tr(key); });
    auto* holder = new PresenterHolder(app, *screen);
    if (QObject* hub_life = app.lifetime_context()) {
        QObject::connect(hub_life, &QObject::destroyed, holder, [holder] { delete holder; });
    }
    holder->presenter()->mark_built();
    return {screen, holder->presenter()};
}

KnockoutScreenParts find_knockout_screen(const QWidget* root) {
    if (!root) return {};
    QWidget* found = root->objectName() == ui::qs(ui::knockout::names::SCREEN)
                         ? const_cast<QWidget*>(root)
                         : root->findChild<QWidget*>(ui::qs(ui::knockout::names::SCREEN));
    auto* screen = dynamic_cast<ui::knockout::KnockoutScreen*>(found);
    if (!screen) return {};
    auto* holder = dynamic_cast<PresenterHolder*>(screen->findChild<QObject*>(HOLDER_NAME, Qt::FindDirectChildrenOnly));
    return {screen, holder ? holder->presenter() : nullptr};
}

main_window::ScreenFactory knockout_screen_factory() {
    main_window::ScreenFactory factory;
    factory.build = [](QWidget* parent, QuelvarApp& app) {
        const KnockoutScreenParts parts = build_knockout_screen(parent, app);
        main_window::ModeScreenParts shown;
        shown.frame = parts.screen;
        shown.refresh_all = [screen = QPointer<ui::knockout::KnockoutScreen>(parts.screen)] {
            if (!screen) return;
            if (KnockoutPresenter* presenter = find_knockout_screen(screen).presenter) presenter->refresh_all();
        };
        return shown;
    };
    return factory;
}

}  // namespace quelvar::app::knockout
