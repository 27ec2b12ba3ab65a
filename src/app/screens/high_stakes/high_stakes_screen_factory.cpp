#include "app/screens/high_stakes/high_stakes_screen_factory.h"

#include <memory>

#include <QObject>
#include <QPointer>

#include "app/hub/quelvar_app.h"
#include "app/screens/high_stakes/high_stakes_presenter.h"
#include "ui/foundation/qt_text.h"
#include "ui/screens/high_stakes/high_stakes_screen.h"
#include "ui/screens/high_stakes/object_names.h"

namespace quelvar::app::high_stakes {

namespace high_stakes_screen_factory_detail {

constexpr const char* HOLDER_NAME = "quelvar_high_stakes_presenter_holder";

// Holds the presenter under the screen and the hub's hooks into it; the hooks are dropped
// before the presenter they reach, and both go with the hub when the window outlives it.
class PresenterHolder : public QObject {
public:
    PresenterHolder(QuelvarApp& app, ui::high_stakes::HighStakesScreen& screen)
        : QObject(&screen), app_(app), presenter_(std::make_unique<HighStakesPresenter>(app, screen)) {
        setObjectName(HOLDER_NAME);
        app_.spin.high_stakes_ctk_frame = presenter_->slot_operations();
        app_.high_stakes.high_stakes_ctk_frame = presenter_->screen_operations();
    }
    ~PresenterHolder() override {
        app_.spin.high_stakes_ctk_frame = std::nullopt;
        app_.high_stakes.high_stakes_ctk_frame = std::nullopt;
    }
    PresenterHolder(const PresenterHolder&) = delete;
    PresenterHolder& operator=(const PresenterHolder&) = delete;
    HighStakesPresenter* presenter() const { return presenter_.get(); }

private:
    QuelvarApp& app_;
    std::unique_ptr<HighStakesPresenter> presenter_;
};

}  // namespace high_stakes_screen_factory_detail

using namespace high_stakes_screen_factory_detail;

HighStakesScreenParts build_high_stakes_screen(QWidget* parent, QuelvarApp& app) {
    auto* screen = new ui::high_stakes::HighStakesScreen(
        parent, [&app](const std::string& key) { return app.tr(key); }, app.cfg().DEV_TOOLS_ENABLED);
    auto* holder = new PresenterHolder(app, *screen);
    if (QObject* hub_life = app.lifetime_context()) {
        QObject::connect(hub_life, &QObject::destroyed, holder, [holder] { delete holder; });
    }
    holder->presenter()->mark_built();
    return {screen, holder->presenter()};
}

HighStakesScreenParts find_high_stakes_screen(const QWidget* root) {
    if (!root) return {};
    QWidget* found = root->objectName() == ui::qs(ui::high_stakes::names::SCREEN)
                         ? const_cast<QWidget*>(root)
                         : root->findChild<QWidget*>(ui::qs(ui::high_stakes::names::SCREEN));
    auto* screen = dynamic_cast<ui::high_stakes::HighStakesScreen*>(found);
    if (!screen) return {};
    auto* holder = dynamic_cast<PresenterHolder*>(screen->findChild<QObject*>(HOLDER_NAME, Qt::FindDirectChildrenOnly));
    return {screen, holder ? holder->presenter() : nullptr};
}

main_window::ScreenFactory high_stakes_screen_factory() {
    main_window::ScreenFactory factory;
    factory.build = [](QWidget* parent, QuelvarApp& app) {
        const HighStakesScreenParts parts = build_high_stakes_screen(parent, app);
        main_window::ModeScreenParts shown;
        shown.frame = parts.screen;
        shown.refresh_all = [screen = QPointer<ui::high_stakes::HighStakesScreen>(parts.screen)] {
            if (!screen) return;
            if (HighStakesPresenter* presenter = find_high_stakes_screen(screen).presenter) presenter->refresh_all();
        };
        return shown;
    };
    return factory;
}

}  // namespace quelvar::app::high_stakes
