#pragma once
// The achievements screen's presenter: every refresh reads the definitions, the stored stars and
// the selection afresh from the achievements and hands the screen its view; a tile click selects
// (one click sound, only when the selection changes), Go-to goes through the hub, and the
// developer buttons call the developer shortcuts. It keeps nothing of the achievements between
// refreshes. Main thread only.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/screens/achievements/achievements_view.h"

namespace quelvar::app {
class QuelvarApp;
}

namespace quelvar::ui::achievements_screen {
class AchievementsScreen;
}

namespace quelvar::app::achievements_screen {

class AchievementsPresenter {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // `tile_ids` are the screen's tiles, in its order.
    AchievementsPresenter(QuelvarApp& app, ui::achievements_screen::AchievementsScreen& screen,
                          std::vector<std::string> tile_ids);

    // Nothing happens before the screen is marked built.
    void mark_built() { built_ = true; }
    void refresh_all();
    // What the timing throttle reads (tests).
    void set_clock(Clock clock) { clock_ = std::move(clock); }

    void _on_tile_click(const std::string& achievement_id);
    void _on_go_to_clicked();
    void _on_developer_clicked(const std::string& achievement_id);

    const ui::achievements_screen::AchievementsView& view() const { return view_; }

private:
    void refresh_state();
    void _log_refresh_timing(std::chrono::steady_clock::time_point started);

    QuelvarApp& app_;
    ui::achievements_screen::AchievementsScreen& screen_;
    std::vector<std::string> tile_ids_;
    bool built_ = false;
    ui::achievements_screen::AchievementsView view_;
    Clock clock_ = [] { return std::chrono::steady_clock::now(); };
    std::optional<std::chrono::steady_clock::time_point> last_refresh_log_at_;
};

}  // namespace quelvar::app::achievements_screen
