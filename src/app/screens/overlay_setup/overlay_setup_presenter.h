#pragma once
// The application side of the overlay set-up screen: it builds the screen, fills it from the
// hub's overlay state and translations, keeps the instructions' height and the example picture
// in step with the widths the screen reports, and hands the buttons to the hub's set-up
// operations. The rendered picture is kept with its key (size and render scale), so a resize
// that leaves the size alone renders nothing; while the screen is not shown nothing is rendered
// (its showing refreshes it). Main thread only.
#include <optional>

#include <QObject>
#include <QPixmap>
#include <QString>

#include "app/screens/main_window/screen_factories.h"
#include "app/screens/overlay_setup/overlay_setup_rules.h"
#include "ui/screens/overlay_setup/overlay_setup_screen.h"

class QWidget;

namespace quelvar::app {
class QuelvarApp;
}

namespace quelvar::app::overlay_setup {

// The presenter's object name under its screen.
inline constexpr const char* PRESENTER_NAME = "overlay_setup_presenter";

class OverlaySetupPresenter : public QObject {
public:
    // Builds the screen in `parent` and fills it once; the presenter is the screen's child and
    // goes with it. The skip button exists when the configuration has the developer tools.
    static OverlaySetupPresenter* create(QuelvarApp& app, QWidget* parent);

    ui::overlay_setup::OverlaySetupScreen* screen() const { return screen_; }

    // Every text, the saved or unsaved look, the status line and the picture.
    void refresh_all();
    // The picture for the widths known so far (or `target_width`), rendered only when its key
    // changed and the screen is shown; the notice when there is no picture or it cannot be
    // rendered.
    void refresh_example_image(std::optional<int> target_width = std::nullopt);
    // A new width of the instructions' panel or the picture's frame, device pixels.
    void on_details_resized(int device_width);
    void on_example_frame_resized(int device_width);
    // The instructions in the rules markup, written only when they changed; the height refitted.
    void configure_description_text(const QString& marked_up);
    // Font and height of the instructions for `wrap_width` (device pixels), else their own width;
    // nothing while the screen is not shown.
    void configure_description_height(std::optional<int> wrap_width = std::nullopt);

    // Logical widths as last seen.
    int details_width() const { return details_width_; }
    int example_frame_width() const { return example_frame_width_; }
    // The key of the picture on show; none while the notice is shown.
    const std::optional<ExampleKey>& example_size_key() const { return example_size_key_; }
    // Pictures rendered since the screen was built.
    int example_renders() const { return example_renders_; }
    // Fittings of the instructions' font and height since the screen was built.
    int description_fits() const { return description_fits_; }

private:
    OverlaySetupPresenter(QuelvarApp& app, ui::overlay_setup::OverlaySetupScreen* screen);
    void wire();
    ui::overlay_setup::OverlaySetupView view() const;
    void show_example_notice();
    bool in_sight() const;

    QuelvarApp& app_;
    ui::overlay_setup::OverlaySetupScreen* screen_;
    int details_width_ = 0;
    int example_frame_width_ = 0;
    QPixmap example_image_;
    std::optional<ExampleKey> example_size_key_;
    int example_renders_ = 0;
    int description_fits_ = 0;
};

// The presenter of a screen built by create(); null for any other widget.
OverlaySetupPresenter* presenter_of(QWidget* screen);

// The set-up screen's entry in the main window's screen factories ("check_overlay").
main_window::ScreenFactory overlay_setup_screen_factory();

}  // namespace quelvar::app::overlay_setup
