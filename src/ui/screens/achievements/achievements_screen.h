#pragma once
// The achievements screen: two equal halves, the tiles of every authored achievement on the left
// (built once, in authored order, each clickable as a whole), and on the right the selected
// achievement's title, description, three tier rows (their stars, a check mark and the
// requirement), the current-progress line, the Go-to button and, in a developer build, the ten
// developer buttons that share one cell. It shows the view record it is given and reports clicks
// through callbacks; it cannot see the achievements. Main thread only.
#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <QFrame>

#include "ui/screens/achievements/achievement_parts.h"
#include "ui/screens/achievements/achievements_view.h"

class QBoxLayout;
class QLabel;
class QPushButton;

namespace quelvar::ui {
class Panel;
}

namespace quelvar::ui::achievements_screen {

// The developer buttons, in the order they are built: the achievement each serves and its fixed
// caption.
struct DeveloperButton {
    std::string_view achievement_id;
    std::string_view caption;
};
inline constexpr std::array<DeveloperButton, 10> DEVELOPER_BUTTONS = {{
    {"greased_lightning", "+1 Victory"},
    {"top_step", "+1 Finish"},
    {"coop_party", "+10 Points"},
    {"wild_card", "+100 Points"},
    {"old_school", "+100 Points"},
    {"lucky_dog", "+100 Points"},
    {"rain_master", "+25 Points"},
    {"night_shift", "+25 Points"},
    {"gentleman", "+1 Clean"},
    {"first_try", "+1 No-Rst"},
}};

// The gap between a tier row's stars and its check mark.
inline constexpr int ACHIEVEMENTS_DETAIL_GAP = 80;

class AchievementsScreen : public QFrame {
public:
    // One tile per id, in this order (ids as the presenter normalised them). `dev_tools` adds the
    // developer buttons, all hidden.
    AchievementsScreen(QWidget* parent, std::vector<std::string> tile_ids, bool dev_tools);

    // An empty callback does nothing.
    void set_on_tile_click(std::function<void(const std::string& achievement_id)> callback);
    void set_on_go_to(std::function<void()> callback);
    void set_on_developer(std::function<void(const std::string& achievement_id)> callback);

    // The whole screen. Answers whether a text, colour, picture or visibility was written.
    bool set_view(const AchievementsView& view);

    // --- the parts, for the presenter's tests and the click suites ---
    const std::vector<AchievementTile*>& tiles() const { return tiles_; }
    ui::Panel* left_panel() const { return left_; }
    ui::Panel* right_panel() const { return right_; }
    QLabel* title_label() const { return title_; }
    QLabel* description_heading_label() const { return heading_; }
    QLabel* description_label() const { return description_; }
    StarsCanvas* tier_stars(int row) const { return tier_stars_.at(static_cast<std::size_t>(row)); }
    QLabel* tier_check(int row) const { return tier_checks_.at(static_cast<std::size_t>(row)); }
    QLabel* tier_text(int row) const { return tier_texts_.at(static_cast<std::size_t>(row)); }
    QLabel* progress_label() const { return progress_; }
    QPushButton* go_to_button() const { return go_to_; }
    // Null when the build has no developer buttons.
    QPushButton* developer_button(std::string_view achievement_id) const;
    bool has_developer_buttons() const { return !developer_.empty(); }

private:
    void build_left(const std::vector<std::string>& tile_ids);
    void build_right(bool dev_tools);
    void build_detail_rows(QWidget* parent, QBoxLayout* column);
    bool set_tier_row(int row, const TierRowView& view);

    ui::Panel* left_ = nullptr;
    ui::Panel* right_ = nullptr;
    std::vector<AchievementTile*> tiles_;
    QLabel* title_ = nullptr;
    QLabel* heading_ = nullptr;
    QLabel* description_ = nullptr;
    std::array<StarsCanvas*, 3> tier_stars_{};
    std::array<QLabel*, 3> tier_checks_{};
    std::array<QLabel*, 3> tier_texts_{};
    std::array<std::string, 3> tier_colours_{};
    QLabel* progress_ = nullptr;
    QPushButton* go_to_ = nullptr;
    std::map<std::string, QPushButton*, std::less<>> developer_;
    std::function<void(const std::string&)> on_tile_click_;
    std::function<void()> on_go_to_;
    std::function<void(const std::string&)> on_developer_;
};

}  // namespace quelvar::ui::achievements_screen
