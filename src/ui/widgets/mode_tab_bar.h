#pragma once
// The strip across the top of the content area over the tournament and competition surfaces:
// the Solo, Co-op and (when the competition is built in) Competition tabs on the left, the
// competition channel line in the middle, and on the right the nickname entry over a tournament
// or the competition's channel actions. It shows only the record it is given
// (mode_tab_bar_rules.h) and reports clicks and nickname edits. Main thread only.
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include <QFrame>
#include <QPointer>
#include <QString>

#include "config/competition_gate.h"
#include "config/constants.h"
#include "ui/widgets/mode_tab_bar_rules.h"

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace quelvar::ui {

class ElidedLabel;
class NicknameEntry;
class Tooltip;

// Unscaled logical pixels. Screens under the bar leave BAR_H free at their top.
inline constexpr int BAR_H = 44;
inline constexpr int TAB_BUTTON_HEIGHT = 28;
inline constexpr int TAB_BUTTON_MIN_WIDTH = 90;  // a longer text widens the button
inline constexpr int TAB_BAR_EDGE = 8;
inline constexpr int NICKNAME_ENTRY_WIDTH = 168;

// The bar's own object name, and those of the controls a player uses.
inline constexpr std::string_view MODE_TAB_BAR_NAME = "mode_tab_bar";
inline constexpr std::string_view MODE_TAB_SOLO_NAME = "mode_tab_solo";
inline constexpr std::string_view MODE_TAB_COOP_NAME = "mode_tab_coop";
inline constexpr std::string_view MODE_TAB_COMPETITION_NAME = "mode_tab_competition";
inline constexpr std::string_view MODE_TAB_NICKNAME_ENTRY_NAME = "mode_tab_nickname_entry";
inline constexpr std::string_view MODE_TAB_NICKNAME_LABEL_NAME = "mode_tab_nickname_label";
inline constexpr std::string_view MODE_TAB_COMPETITION_USER_NAME = "mode_tab_competition_user";
inline constexpr std::string_view MODE_TAB_COMPETITION_RESET_NAME = "mode_tab_competition_reset";
inline constexpr std::string_view MODE_TAB_COMPETITION_HISTORY_NAME = "mode_tab_competition_history";
inline constexpr std::string_view MODE_TAB_COMPETITION_INFO_NAME = "mode_tab_competition_info";

class ModeTabBar : public QFrame {
public:
    // The Competition tab and zone exist only when `competition_built`.
    explicit ModeTabBar(QWidget* parent = nullptr, bool competition_built = config::competition_enabled());
    ~ModeTabBar() override;

    // Brings every text, look, enabled state, lock tooltip and zone in line with `view`.
    void set_view(const ModeTabBarView& view);
    // The nickname field's text alone, set only when it differs (the cursor of a player typing
    // stays where it is).
    void set_nickname_text(const QString& text);

    void set_on_tab_clicked(std::function<void(const std::string& tab)> callback) {
        on_tab_clicked_ = std::move(callback);
    }
    void set_on_nickname_edited(std::function<void(const QString& text)> callback);
    void set_on_reset_channel(std::function<void()> callback) { on_reset_channel_ = std::move(callback); }
    void set_on_open_history(std::function<void()> callback) { on_open_history_ = std::move(callback); }
    void set_on_open_info(std::function<void()> callback) { on_open_info_ = std::move(callback); }

    bool competition_built() const { return competition_built_; }
    // Null for a tab this build does not have.
    QPushButton* tab_button(std::string_view tab) const;
    // The lock tooltip of a tab; null until the tab was first locked.
    Tooltip* lock_tooltip(std::string_view tab) const;
    QLabel* name_label() const { return name_label_; }
    NicknameEntry* name_entry() const { return name_entry_; }
    // Null unless the competition is built in.
    QLabel* competition_user() const;
    QPushButton* competition_reset() const { return comp_reset_; }
    QPushButton* competition_history() const { return comp_history_; }
    QPushButton* competition_info() const { return comp_info_; }

private:
    struct Tab {
        QPushButton* button = nullptr;
        QPointer<Tooltip> tooltip;
        std::string style;
    };

    void add_tab(std::string_view id, std::string_view object_name);
    void build_competition_zone();
    void apply_tab(const ModeTabView& view);
    void sync_lock_tooltip(Tab& tab, const std::string& message);
    void show_tournament_zone(const NicknameZoneView& view);
    void show_competition_zone(const CompetitionZoneView& view);

    bool competition_built_;
    QHBoxLayout* left_ = nullptr;
    QHBoxLayout* center_ = nullptr;
    QHBoxLayout* right_ = nullptr;
    QHBoxLayout* tournament_zone_ = nullptr;
    QHBoxLayout* competition_zone_ = nullptr;
    std::map<std::string, Tab, std::less<>> tabs_;
    QLabel* name_label_ = nullptr;
    NicknameEntry* name_entry_ = nullptr;
    ElidedLabel* comp_user_ = nullptr;
    QPushButton* comp_reset_ = nullptr;
    QPushButton* comp_history_ = nullptr;
    QPushButton* comp_info_ = nullptr;
    std::function<void(const std::string& tab)> on_tab_clicked_;
    std::function<void()> on_reset_channel_;
    std::function<void()> on_open_history_;
    std::function<void()> on_open_info_;
};

}  // namespace quelvar::ui
