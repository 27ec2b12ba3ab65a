#pragma once
// The window shown when Steam runs elevated while this program does not. It resolves the
// conflict in place: explanation and three choices (restart Steam, restart this program as
// administrator, cancel), then the restart followed on a worker with a moving bar and a status
// line, a short success state that closes itself after 1200 ms, or manual instructions with
// Retry and Cancel when the restart did not succeed. It opens itself and returns at once; the
// outcome arrives through one of the two callbacks, after it has closed.
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "ui/dialogs/elevation/elevation_frame.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace quelvar::ui::elevation {

inline constexpr const char* STATE_INITIAL = "initial";
inline constexpr const char* STATE_IN_PROGRESS = "in_progress";
inline constexpr const char* STATE_SUCCESS = "success";
inline constexpr const char* STATE_TIMEOUT = "timeout";

inline constexpr int SUCCESS_AUTO_CLOSE_MS = 1200;
inline constexpr double STEAM_RESTART_TIMEOUT_S = 7.0;
inline constexpr double STEAM_RESTART_CHECK_INTERVAL_S = 0.25;

class SteamUacDialog : public ElevationDialogBase {
public:
    SteamUacDialog(QWidget* parent, ElevationTexts texts, ElevationServices services,
                   std::function<void()> on_success = {}, std::function<void()> on_cancel = {},
                   const std::string& initial_state = STATE_INITIAL, std::string conflict_type = "steam");

    // Records the state and shows it; an unknown state is recorded and changes nothing.
    void set_state(const std::string& state);
    const std::string& state() const { return state_; }
    const std::string& conflict_type() const { return conflict_type_; }
    bool auto_close_pending() const;

    QLabel* header_icon() const { return header_icon_; }
    QLabel* header_label() const { return header_label_; }
    QWidget* panel() const { return panel_; }
    QWidget* progress_frame() const { return progress_frame_; }
    QProgressBar* progress_bar() const { return progress_bar_; }
    QLabel* status_label() const { return status_label_; }
    QWidget* initial_buttons() const { return btn_frame_initial_; }
    QWidget* progress_buttons() const { return btn_frame_progress_; }
    QWidget* timeout_buttons() const { return btn_frame_timeout_; }
    QPushButton* restart_steam_button() const { return btn_restart_steam_; }
    QPushButton* restart_admin_button() const { return btn_restart_admin_; }
    QPushButton* cancel_initial_button() const { return btn_cancel_initial_; }
    QPushButton* cancel_progress_button() const { return btn_cancel_progress_; }
    QPushButton* retry_button() const { return btn_retry_; }
    QPushButton* cancel_timeout_button() const { return btn_cancel_timeout_; }

protected:
    void cancel() override;

private:
    void build_ui();
    void on_restart_steam();
    void update_in_progress_status(const std::string& key);
    void on_restart_admin();
    void on_retry();
    void on_success_complete();
    void set_status(const std::string& key, std::string_view colour, int size);

    ElevationServices services_;
    std::function<void()> on_success_;
    std::function<void()> on_cancel_;
    std::string conflict_type_;
    std::string state_;
    // Shared with the workers, which may outlive the dialog.
    std::shared_ptr<std::atomic<bool>> cancel_requested_ = std::make_shared<std::atomic<bool>>(false);
    QTimer* auto_close_timer_ = nullptr;

    QLabel* header_icon_ = nullptr;
    QLabel* header_label_ = nullptr;
    QWidget* panel_ = nullptr;
    QWidget* progress_frame_ = nullptr;
    QProgressBar* progress_bar_ = nullptr;
    QLabel* status_label_ = nullptr;
    QWidget* btn_frame_initial_ = nullptr;
    QPushButton* btn_restart_steam_ = nullptr;
    QPushButton* btn_restart_admin_ = nullptr;
    QPushButton* btn_cancel_initial_ = nullptr;
    QWidget* btn_frame_progress_ = nullptr;
    QPushButton* btn_cancel_progress_ = nullptr;
    QWidget* btn_frame_timeout_ = nullptr;
    QPushButton* btn_retry_ = nullptr;
    QPushButton* btn_cancel_timeout_ = nullptr;
};

}  // namespace quelvar::ui::elevation
