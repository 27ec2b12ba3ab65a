#include "app/screens/overlay_setup/overlay_setup_presenter.h"

#include <QPointer>

#include "app/hub/quelvar_app.h"
#include "app/screens/main_window/content_switch_rules.h"
#include "app/shell/crash_guard.h"
#include "config/config.h"
#include "services/rules/generated.h"
#include "ui/foundation/messagebox_markup.h"
#include "ui/foundation/qt_text.h"
#include "ui/foundation/theme.h"
#include "ui/screens/overlay_setup/example_picture.h"
#include "ui/widgets/preview_slot.h"

namespace quelvar::app::overlay_setup {

namespace uio = ui::overlay_setup;

OverlaySetupPresenter* OverlaySetupPresenter::create(QuelvarApp& app, QWidget* parent) {
    auto* screen = new uio::OverlaySetupScreen(parent, QUELVAR_DEV_TOOLS_BUILT && app.cfg().DEV_TOOLS_ENABLED);
    auto* presenter = new OverlaySetupPresenter(app, screen);
    presenter->wire();
    presenter->refresh_all();
    return presenter;
}

OverlaySetupPresenter::OverlaySetupPresenter(QuelvarApp& app, uio::OverlaySetupScreen* screen)
    : QObject(screen), app_(app), screen_(screen) {
    setObjectName(QString::fromLatin1(PRESENTER_NAME));
}

void OverlaySetupPresenter::wire() {
    QuelvarApp& app = app_;
    screen_->set_on_setup([&app] { run_guarded([&app] { app.launch_check_overlay_setup(); }); });
    screen_->set_on_done([&app] { run_guarded([&app] { app.complete_check_overlay_setup(); }); });
#if QUELVAR_DEV_TOOLS_BUILT
    screen_->set_on_skip([&app] { run_guarded([&app] { app.cheat_skip_overlay_setup_gate(); }); });
#endif
    screen_->set_on_details_resized([this](int width) { run_guarded([&] { on_details_resized(width); }); });
    screen_->set_on_example_frame_resized([this](int width) { run_guarded([&] { on_example_frame_resized(width); }); });
    // The status line follows the hub's status text as it is written, refresh or not. The
    // watcher outlives neither side: the screen may go first, the hub's value with the hub.
    QPointer<uio::OverlaySetupScreen> screen = screen_;
    const Observable<std::string>& status = app.overlay.check_overlay_status;
    app.overlay.check_overlay_status.add_watcher([screen, &status] {
        if (screen) screen->set_status(QString::fromStdString(status.get()));
    });
    screen_->set_status(QString::fromStdString(status.get()));
}

uio::OverlaySetupView OverlaySetupPresenter::view() const {
    const bool saved = app_.overlay.check_overlay_setup_saved;
    const OverlaySetupKeys keys = overlay_setup_keys(saved);
    const auto tr = [this](std::string_view key) { return QString::fromStdString(app_.tr(key)); };
    uio::OverlaySetupView view;
    view.title = tr(keys.title);
    view.setup_label = tr(keys.setup_button);
    view.done_label = tr(keys.done_button);
    view.success_text = tr(keys.success);
    view.skip_label = ui::qs(SKIP_BUTTON_TEXT);
    view.saved = saved;
    return view;
}

void OverlaySetupPresenter::refresh_all() {
    configure_description_text(QString::fromStdString(app_.tr(overlay_setup_keys(false).description)));
    screen_->show_view(view());
    app_.refresh_check_overlay_status();
    refresh_example_image();
}

void OverlaySetupPresenter::refresh_example_image(std::optional<int> target_width) {
    const std::optional<std::filesystem::path> path = uio::find_example_picture(app_.cfg().APP_ASSETS_DIR);
    double aspect = DEFAULT_EXAMPLE_ASPECT_RATIO;
    if (path) {
        const QSize size = uio::read_picture_size(*path);
        aspect = example_aspect_ratio(size.width(), size.height());
    }
    const std::optional<PixelSize> target =
        example_target_size(target_width, details_width_, example_frame_width_, aspect);
    if (!target) return;
    const double render_scale = ui::get_render_scale();
    const ExampleKey key{*target, render_scale};
    if (!example_image_.isNull() && example_size_key_ == key) return;
    // The screen is built at start under the others and mostly never shown: its picture is
    // rendered when it comes up, for the size it comes up at, not for each width its layout
    // passes through underneath.
    if (!in_sight()) return;
    if (!path) {
        show_example_notice();
        return;
    }
    const ExampleRender render = example_render(*target, render_scale);
    uio::RenderedPicture rendered =
        uio::render_example_picture(*path, QSize(render.pixels.width, render.pixels.height), render.corner_radius);
    ++example_renders_;
    if (rendered.image.isNull()) {
        app_.log_event("Failed to load inline check overlay example image: " + rendered.error);
        show_example_notice();
        return;
    }
    // Handed over, not copied: the picture is the window's width, and in the pixmap's own format
    // it becomes the pixmap as it is.
    QPixmap picture = QPixmap::fromImage(std::move(rendered.image));
    // The bitmap's pixels land one to one on the device's at the picture's logical size.
    picture.setDevicePixelRatio(render_scale * ui::device_pixel_ratio() / ui::get_widget_scale());
    example_image_ = picture;
    example_size_key_ = key;
    screen_->show_example_picture(picture);
}

bool OverlaySetupPresenter::in_sight() const {
    const auto slot = app_.main_window.screens.find(main_window::CHECK_OVERLAY_SCREEN);
    return slot != app_.main_window.screens.end() && slot->second.visible;
}

void OverlaySetupPresenter::show_example_notice() {
    screen_->show_example_notice(QString::fromStdString(app_.tr(overlay_setup_keys(false).picture_missing)));
    // With the key gone, the next refresh renders again instead of taking the notice for the
    // picture it replaced.
    example_size_key_.reset();
}

void OverlaySetupPresenter::on_details_resized(int device_width) {
    const DetailsWraps wraps = details_wraps(device_width, ui::get_widget_scale());
    configure_description_height(wraps.text_wrap);
    screen_->set_status_wrap_width(ui::theme::scale(wraps.status_wrap));
    if (wraps.details_width == details_width_) return;
    details_width_ = wraps.details_width;
    refresh_example_image();
}

void OverlaySetupPresenter::on_example_frame_resized(int device_width) {
    const int width = logical_width(device_width, ui::get_widget_scale());
    if (width == example_frame_width_) return;
    example_frame_width_ = width;
    refresh_example_image();
}

void OverlaySetupPresenter::configure_description_text(const QString& marked_up) {
    screen_->set_description(marked_up);
    configure_description_height();
}

void OverlaySetupPresenter::configure_description_height(std::optional<int> wrap_width) {
    // Like the picture: the instructions of a screen no one sees are fitted when it comes up
    // (its refresh fits them then), not for each width its layout passes through underneath.
    if (!in_sight()) return;
    ++description_fits_;
    const QString plain = ui::markup::plain_rules_text(screen_->description_source());
    const int reported = wrap_width && *wrap_width != 0 ? *wrap_width : screen_->description_device_width();
    const int wrap = fallback_text_wrap(reported, details_width_);
    const ui::theme::ScaleState& scales = ui::theme::scale_state();
    screen_->set_description_font(-description_font_size(scales.asset_scale, scales.os_dpi_scale));
    const uio::OverlaySetupScreen* screen = screen_;
    const int lines = plain.isEmpty() ? 0 : estimate_wrapped_line_count(plain, wrap, [screen](const QString& text) {
        return screen->measure_description(text);
    });
    screen_->set_description_lines(description_height_lines(lines));
}

OverlaySetupPresenter* presenter_of(QWidget* screen) {
    if (!screen) return nullptr;
    QObject* found = screen->findChild<QObject*>(QString::fromLatin1(PRESENTER_NAME), Qt::FindDirectChildrenOnly);
    return static_cast<OverlaySetupPresenter*>(found);
}

main_window::ScreenFactory overlay_setup_screen_factory() {
    return {{}, [](QWidget* parent, QuelvarApp& app) {
                OverlaySetupPresenter* presenter = OverlaySetupPresenter::create(app, parent);
                QPointer<OverlaySetupPresenter> alive = presenter;
                return main_window::ModeScreenParts{presenter->screen(),
                                                    [alive] {
                                                        if (alive) alive->refresh_all();
                                                    },
                                                    {},
                                                    {}};
            }};
}

}  // namespace quelvar::app::overlay_setup
