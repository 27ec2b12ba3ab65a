/*
 * Builds the academy widget together with its presenter and finds the pair again from the widget
 * tree. A holder object, a direct child of the screen, owns the presenter, so destroying the
 * screen takes both along, while the end of the hub's lifetime object can remove the holder
 * sooner. The refresh closures given to the main window therefore look the presenter up at each
 * call instead of keeping a pointer to it.
 */
#include "app/screens/academy/academy_screen_factory.h"

#include <memory>

#include <QObject>
#include <QPointer>

#include "app/hub/quelvar_app.h"
#include "app/screens/academy/academy_presenter.h"
#include "config/config.h"
#include "ui/foundation/qt_text.h"
#include "ui/screens/academy/academy_screen.h"
#include "ui/screens/academy/object_names.h"

namespace quelvar::app::academy_screen {

namespace academy_screen_factory_detail {

// Set by the holder and searched for by find_academy_screen, so both must use this one constant.
constexpr const char* HOLDER_NAME = "quelvar_academy_presenter_holder";

// Holds the presenter under the screen and the profile's hook into it; the hook is dropped
// before the presenter it reaches, and both go with the hub when the window outlives it.
class PresenterHolder : public QObject {
public:
    PresenterHolder(QuelvarApp& app, ui::academy_screen::AcademyScreen& screen)
        : QObject(&screen), app_(app), presenter_(std::make_unique<AcademyPresenter>(app, screen)) {
        setObjectName(HOLDER_NAME);
        // An avatar change while the screen is hidden is skipped here; the next full refresh
        // fetches the photo again anyway.
        app_.profile.refresh_visible_academy_progress_canvas = [this] {
            const auto slot = app_.main_window.screens.find("academy");
            if (slot != app_.main_window.screens.end() && slot->second.visible) presenter_->refresh_progress_canvas();
        };
    }
    // This writes to app_.profile, so the app must still be alive whenever a holder is destroyed.
    ~PresenterHolder() override { app_.profile.refresh_visible_academy_progress_canvas = nullptr; }
    PresenterHolder(const PresenterHolder&) = delete;
    PresenterHolder& operator=(const PresenterHolder&) = delete;
    AcademyPresenter* presenter() const { return presenter_.get(); }

private:
    QuelvarApp& app_;
    std::unique_ptr<AcademyPresenter> presenter_;
};

}  // namespace academy_screen_factory_detail

using namespace academy_screen_factory_detail;

AcademyScreenParts build_academy_screen(QWidget* parent, QuelvarApp& app) {
    auto* screen = new ui::academy_screen::AcademyScreen(parent, app.cfg().DEV_TOOLS_ENABLED);
    // Its style sheet is applied now, not at the first show: applied later it would take back the
    // opaque fill the window gives each stacked screen, and the screens below would show through.
    screen->ensurePolished();
    auto* holder = new PresenterHolder(app, *screen);
    // The holder is also the connection's context object: if the screen goes first and takes the
    // holder along, Qt drops the connection and the lambda cannot delete it a second time.
    if (QObject* hub_life = app.lifetime_context()) {
        QObject::connect(hub_life, &QObject::destroyed, holder, [holder] { delete holder; });
    }
    // Until this call the presenter's refresh functions return at once.
    holder->presenter()->mark_built();
    return {screen, holder->presenter()};
}

AcademyScreenParts find_academy_screen(const QWidget* root) {
    if (!root) return {};
    // findChild looks at descendants only, so root is tested by itself first; that case alone
    // needs the const_cast.
    QWidget* found = root->objectName() == ui::qs(ui::academy_screen::names::SCREEN)
                         ? const_cast<QWidget*>(root)
                         : root->findChild<QWidget*>(ui::qs(ui::academy_screen::names::SCREEN));
    auto* screen = dynamic_cast<ui::academy_screen::AcademyScreen*>(found);
    if (!screen) return {};
    // PresenterHolder has no Q_OBJECT macro, so the search goes by name and the cast confirms the
    // type. If the holder is already gone, the screen is still returned, with a null presenter.
    auto* holder = dynamic_cast<PresenterHolder*>(screen->findChild<QObject*>(HOLDER_NAME, Qt::FindDirectChildrenOnly));
    return {screen, holder ? holder->presenter() : nullptr};
}

main_window::ScreenFactory academy_screen_factory() {
    main_window::ScreenFactory factory;
    factory.build = [](QWidget* parent, QuelvarApp& app) {
        const AcademyScreenParts parts = build_academy_screen(parent, app);
        main_window::ModeScreenParts shown;
        shown.frame = parts.screen;
        // The QPointer becomes null when the widget is destroyed, which turns closures that
        // outlive it into no-ops.
        const QPointer<ui::academy_screen::AcademyScreen> screen(parts.screen);
        shown.refresh_all = [screen] {
            if (!screen) return;
            if (AcademyPresenter* presenter = find_academy_screen(screen).presenter) presenter->refresh_all();
        };
        shown.refresh_with_context = [screen](const nlohmann::ordered_json& context) {
            if (!screen) return;
            if (AcademyPresenter* presenter = find_academy_screen(screen).presenter) presenter->refresh_all(&context);
        };
        return shown;
    };
    return factory;
}

}  // namespace quelvar::app::academy_screen
