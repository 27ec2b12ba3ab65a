#pragma once
// The running tournament: its observed values, the spin and joker state and the draw.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/hub/observable.h"
#include "app/hub/state/active_pool.h"
#include "services/rules/balance.h"
#include "services/rules/generated.h"
#include "services/selection/commentary.h"

namespace quelvar::app::state {

using ordered_json = nlohmann::ordered_json;

struct TournamentValues {
    Observable<std::string> name;
    Observable<int> points{0};
    Observable<int> stage{1};
    Observable<double> total_time{0.0};
    Observable<int> total_restarts{0};
    Observable<int> ai_level{100};
    Observable<int> overtake_var{20};
    Observable<int> session_var{10};
};

struct Tournament {
    std::optional<std::string> current_session_key;
    bool tournament_started = false;
    bool awaiting_race_result = false;
    std::string main_menu_mode = "academy";
    std::string spin_mode;
    std::string selected_leaderboard_mode;
    std::string tournament_side_panel_mode = "leaderboard";
    int remaining_spins = 0;
    int joker_remaining = 0;
    bool joker_panel_active = false;
    ordered_json joker_locked_slots = ordered_json::array();
    ordered_json joker_committed_slots = ordered_json::array();
    bool spin_animation_active = false;
    ActivePool pool;
    ordered_json current_selection = ordered_json::object();
    ordered_json _selection_content_issues_cache = ordered_json::object();
    Observable<std::string> gacha_comment_display;
    ordered_json current_gacha_comment_entry;
    ordered_json last_gacha_comment_keys = ordered_json::object();
    // Built from the comments document on the first look-up that needs it, then kept.
    std::optional<selection::GachaCommentIndex> _gacha_comments_by_en;
    // The content-list mode the running tournament was started with; none before a start.
    std::optional<std::string> active_whitelist_mode;
};

// The balance table's reader, shared with the workers that read it.
struct Rules {
    std::shared_ptr<rules::BalanceSettingsReader> balance_settings;
#if QUELVAR_DEV_TOOLS_BUILT
    rules::TestRandom test_random{std::random_device{}()};
#endif
};

// What the tournament screen is told: it redraws when shown while dirty.
struct TournamentScreen {
    bool custom_tk_tournament_dirty = true;
    bool custom_tk_academy_dirty = true;
    bool _suppress_tournament_stats_refresh = false;
    // The screen's co-op hint line, registered by the screen while it lives; empty while there
    // is none, and the hub's hint calls then reach nothing.
    std::function<void(const std::string& key, const ordered_json& kwargs)> show_coop_hint;
    std::function<void()> clear_coop_hint;
    std::function<void()> refresh_coop_hint;
    // The screen's full-size cover for the co-op switch, registered the same way: shown in a
    // colour (empty: the window's), then taken away.
    std::function<void(const std::string& colour)> show_layer_transition_cover;
    std::function<void()> hide_layer_transition_cover;
};

}  // namespace quelvar::app::state
