/*
 * Fills the competition screen from the application's state and passes its clicks on through the
 * hooks or straight to the hub. refresh_all and refresh_section choose the parts to redraw and
 * leave the screen alone until built_ is set. refresh_leaderboard rebuilds the table and notes in
 * awaited_icons_ the icon files that rows still wait for; refresh_avatars later puts arrived icons
 * into the same table without a rebuild. shown_, table_.rows, awaited_icons_ and the application's
 * row actions share one index, by which a clicked row finds its record.
 */
#include "app/screens/competition/competition_screen_presenter.h"

#include <array>

#include "app/hub/quelvar_app.h"
#include "app/screens/competition/competition_screen_rules.h"
#include "app/screens/competition/competition_submit_presenter.h"
#include "config/constants.h"
#include "core/values.h"
#include "services/competition/channel_profiles.h"
#include "services/competition/leaderboard_rows.h"
#include "services/profile/channel_icon.h"
#include "ui/screens/competition/competition_screen.h"

namespace quelvar::app::competition_screen {

namespace competition_screen_presenter {

// "avatars": the rows whose channel icons have arrived since the table was filled.
constexpr std::array<std::string_view, 7> SECTIONS = {"leaderboard", "status", "summary", "submission",
                                                      "buttons",     "user",   "avatars"};

}  // namespace competition_screen_presenter

namespace csp = competition_screen_presenter;
namespace cs = ui::competition_screen;

// The hooks capture a bare pointer to the hub, so the hub must outlive them and the presenter that
// holds them.
ScreenHooks hub_screen_hooks(QuelvarApp& app) {
    QuelvarApp* hub = &app;
    ScreenHooks hooks;
    hooks.open_competition_submit_dialog = [hub] {
        competition_submit::open_competition_submit_dialog(*hub, competition_submit::hub_submit_hooks(*hub));
    };
    hooks.refresh_competition_leaderboard = [hub](bool force) { hub->refresh_competition_leaderboard(force); };
    hooks.get_visible_competition_records = [hub] { return hub->get_visible_competition_records(); };
    hooks.get_competition_trusted_marker = [hub] { return hub->get_competition_trusted_marker(); };
    hooks.set_competition_channel_trusted = [hub](const ordered_json& id, const ordered_json& title, bool trusted) {
        hub->set_competition_channel_trusted(id, title, trusted);
    };
    hooks.open_competition_watch_url = [hub](const ordered_json& url) { hub->open_competition_watch_url(url); };
    hooks.start_competition_report = [hub](const ordered_json& actions) { hub->start_competition_report(actions); };
    hooks.open_competition_history_dialog = [hub] { hub->open_competition_history_dialog(); };
    return hooks;
}

// The screen factory asks this too when it finds no presenter, so a known section gets the same
// answer with or without one.
bool is_competition_screen_section(std::string_view scope) {
    for (const std::string_view section : csp::SECTIONS)
        if (section == scope) return true;
    return false;
}

CompetitionScreenPresenter::CompetitionScreenPresenter(QuelvarApp& app, cs::CompetitionScreen& screen,
                                                       ScreenHooks hooks)
    : app_(app), screen_(screen), hooks_(std::move(hooks)) {
    QuelvarApp* hub = &app;
    cs::Callbacks on;
    // A hook may be left empty, and calling an empty std::function throws, hence the test before
    // each call.
    on.submit = [this] {
        if (hooks_.open_competition_submit_dialog) hooks_.open_competition_submit_dialog();
    };
    // The button asks the backend again, past the cache.
    on.refresh = [this] {
        if (hooks_.refresh_competition_leaderboard) hooks_.refresh_competition_leaderboard(true);
    };
    on.history = [this] {
        if (hooks_.open_competition_history_dialog) hooks_.open_competition_history_dialog();
    };
#if QUELVAR_DEV_TOOLS_BUILT
    on.generate_test = [hub] { hub->generate_competition_test_result(); };
#endif
    on.reset_channel = [hub] { hub->reset_primary_competition_channel(); };
    on.view = [hub](const std::string& id) { hub->select_competition_leaderboard_view(id); };
    on.mode = [hub](const std::string& id) { hub->select_competition_leaderboard_mode(id); };
    // The row is an index into the table last handed to the screen; the handlers look up its
    // record at the time of the click.
    on.trust = [this](int row) { _on_trust_clicked(row); };
    on.watch = [this](int row) { _on_watch_clicked(row); };
    on.report = [this](int row) { _on_report_clicked(row); };
    screen_.set_callbacks(std::move(on));
}

// The submission section needs no call of its own here, because refresh_summary redraws it.
void CompetitionScreenPresenter::refresh_all() {
    if (!built_) return;
    refresh_user_display();
    refresh_status();
    refresh_summary();
    refresh_buttons();
    refresh_leaderboard();
}

// The result tells whether the scope belongs to this screen, not whether something was drawn: a
// known section returns true even before the screen is built.
bool CompetitionScreenPresenter::refresh_section(std::string_view scope) {
    if (!is_competition_screen_section(scope)) return false;
    if (!built_) return true;
    if (scope == "leaderboard") {
        refresh_status();
        refresh_leaderboard();
    } else if (scope == "status") {
        refresh_status();
    } else if (scope == "summary") {
        refresh_summary();
    } else if (scope == "submission") {
        refresh_submission_status();
    } else if (scope == "buttons") {
        refresh_buttons();
    } else if (scope == "avatars") {
        refresh_avatars();
    } else {
        // Only "user" is left at this point, as the scope was checked against SECTIONS. A section
        // added there without a branch here would end up redrawing the user display.
        refresh_user_display();
    }
    return true;
}

void CompetitionScreenPresenter::refresh_user_display() {
    const competition::Translate tr = [this](std::string_view key, const std::map<std::string, std::string>& fields) {
        return app_.tr(key, fields);
    };
    // An empty first member of the pair means that no primary channel is linked. The same flag
    // goes to the screen and into the ban line.
    const bool linked = !app_.get_primary_competition_channel().first.empty();
    screen_.set_user({app_.competition.competition_user_display.get(), app_.tr("competition_reset_channel"), linked,
                      ban_line_text(tr, app_.competition.competition_notified_ban_state, linked)});
}

void CompetitionScreenPresenter::refresh_status() {
    screen_.set_status(app_.competition.competition_status_main.get());
    screen_.set_leaderboard_status(app_.competition.competition_leaderboard_status.get());
}

// The result summary and the submission line travel to the screen in one SubmissionView, so both
// sections are refreshed by writing that view whole.
void CompetitionScreenPresenter::refresh_summary() { refresh_submission_status(); }

void CompetitionScreenPresenter::refresh_submission_status() {
    const competition::Translate tr = [this](std::string_view key, const std::map<std::string, std::string>& fields) {
        return app_.tr(key, fields);
    };
    cs::SubmissionView view;
    view.summary = result_summary_text(tr, app_.get_current_competition_completed_tournament(),
                                       app_.competition.competition_spin_mode);
    const SubmissionLine line = submission_line(tr, app_.get_competition_submission_record_for_mode());
    view.submission = line.text;
    view.submission_colour = line.colour;
    view.submit_text = app_.tr("competition_submit");
    view.refresh_text = app_.tr("competition_refresh");
    view.history_text = app_.tr("competition_history");
    // The history lists the primary channel's submissions: without one there is nothing to show.
    view.history_visible = !app_.get_primary_competition_channel().first.empty();
    view.generate_test_text = "Cheat: eligible Pro result";
    screen_.set_submission(view);
    // The status writer refreshes this section after every write of the line.
    screen_.set_status(app_.competition.competition_status_main.get());
}

void CompetitionScreenPresenter::refresh_buttons() {
    cs::SwitchesView view;
    view.views = {{"all", app_.tr("competition_view_all")}, {"trusted", app_.tr("competition_view_trusted")}};
    view.view = app_.competition.competition_leaderboard_view;
    // The switches follow the order of SPIN_MODES, and their ids are the mode keys that on.mode
    // hands back to the hub.
    for (const config::SpinMode& mode : config::SPIN_MODES)
        view.modes.push_back({std::string(mode.key), app_.tr(mode.text_key)});
    view.mode = app_.competition.competition_spin_mode;
    screen_.set_switches(view);
}

void CompetitionScreenPresenter::refresh_leaderboard() {
    const competition::Translate tr = [this](std::string_view key, const std::map<std::string, std::string>& fields) {
        return app_.tr(key, fields);
    };
    // A missing hook and a result that is not an array both count as an empty board, so the code
    // below can rely on rows being an array.
    ordered_json rows =
        hooks_.get_visible_competition_records ? hooks_.get_visible_competition_records() : ordered_json::array();
    if (!rows.is_array()) rows = ordered_json::array();
    // What the rows read of the career and of the icon cache is read once for all of them.
    const std::function<std::string(const ordered_json&)> marker =
        hooks_.get_competition_trusted_marker ? hooks_.get_competition_trusted_marker() : nullptr;
    const int side = screen_.avatar_pixels();
    // Must run before the first choose_icon: it drops kept icons that may be out of date and
    // starts the pass number that reused icons are marked with.
    const IconPass icons = begin_icon_pass(side);
    const std::vector<std::string> avatar_ids = app_.get_profile_avatar_ids();
    const std::string own_avatar = values::trim(
        values::to_text(values::member(app_.get_public_leaderboard_avatar_metadata(), "public_avatar_id")));

    // Written over the table shown last: its rows' storage serves again, where a new one of a few
    // thousand rows would be fresh memory for every refresh.
    cs::TableView& table = table_;
    // The nine headers stand for the columns by position; an empty string is a column without a
    // heading.
    table.headers = {"#",
                     "",
                     app_.tr("leaderboard_name"),
                     app_.tr("leaderboard_points"),
                     app_.tr("leaderboard_restarts"),
                     app_.tr("leaderboard_time"),
                     app_.tr("competition_table_trusted"),
                     "",
                     ""};
    table.empty_text = app_.tr("competition_table_empty");
    std::vector<state::CompetitionRowActions>& actions = app_.competition.competition_row_actions;
    // resize keeps the entries of the former board, and keep_leaderboard_row_actions writes over
    // them in place, so entry i belongs to row i once the loop is done.
    actions.resize(rows.size());
    std::vector<std::string> awaited;
    awaited.reserve(rows.size());
    // The rows whose icons are not shown yet: those not cached are fetched in the background, and
    // their rows show the avatar meanwhile.
    ordered_json without_icons = ordered_json::array();
    table.rows.resize(rows.size());
    int index = 0;
    for (const ordered_json& record : rows) {
        cs::RowView& row = table.rows[static_cast<std::size_t>(index)];
        // The whole row is assigned, so no picture or text of the record that was at this index
        // before remains.
        row = leaderboard_row_view(tr, record, index, marker ? marker(record) : std::string());
        // There are three outcomes. The icon is shown; or it is not ready and awaited names its
        // file; or the row has no icon to wait for and both are empty. The last two show the
        // avatar.
        const RowIcon icon = choose_icon(row, record, icons);
        if (!icon.awaited.empty()) without_icons.push_back(record);
        // Pushed for every row, empty or not, because refresh_avatars pairs this list with the
        // table by index.
        awaited.push_back(icon.awaited);
        if (!icon.shown) {
            const std::string avatar = competition::get_competition_record_avatar_id(record, avatar_ids, own_avatar);
            // The "avatar:" and "icon:" prefixes keep the two kinds of picture apart, so an avatar
            // id equal to an icon id still gives a different key.
            row.avatar_key = "avatar:" + avatar;
            row.avatar = avatar_picture(avatar, side);
        }
        keep_leaderboard_row_actions(record, actions[static_cast<std::size_t>(index)]);
        ++index;
    }
    app_.queue_youtube_avatar_downloads_for_records(without_icons);
    // Icons of channels no longer on the board go once they outnumber the board's.
    if (shown_icons_.size() > 2 * rows.size() + 64)
        std::erase_if(shown_icons_, [this](const auto& entry) { return entry.second.pass != icon_passes_; });
    // A board that went from thousands of rows to a few keeps no room for the thousands.
    if (table.rows.capacity() > 4 * table.rows.size() + 16) {
        // With 10 rows the limit is 4 * 10 + 16 = 56: room for 3000 rows is given back, room for
        // 56 is kept. The margin spares small boards a new allocation whenever their length
        // changes a little.
        table.rows.shrink_to_fit();
        actions.shrink_to_fit();
    }
    // Moved only now, since the size tests above still read rows. References taken from
    // shown_record before this point are no longer valid.
    shown_ = std::move(rows);
    awaited_icons_ = std::move(awaited);
    screen_.set_table(table_);
}

CompetitionScreenPresenter::IconPass CompetitionScreenPresenter::begin_icon_pass(int side) {
    IconPass pass{app_.look_at_youtube_avatar_cache(), side};
    // Nothing put in, taken out of or renamed in the cache folder since the shown icons were
    // looked up: each is still its file's. Otherwise each is looked up again.
    const bool hold = pass.cache.stamp && pass.cache.stamp == shown_icons_stamp_ &&
                      pass.cache.folder == shown_icons_folder_ && side == shown_icons_side_;
    // A stamp that tests false never counts as a match, not even against another such stamp, so
    // the icons are then looked up afresh. A changed side clears them too, because the kept
    // pictures are already scaled.
    if (!hold) shown_icons_.clear();
    shown_icons_stamp_ = pass.cache.stamp;
    shown_icons_folder_ = pass.cache.folder;
    shown_icons_side_ = side;
    // Icons used in this pass take this number. Once the map outgrows twice the rows plus 64, for
    // 10 rows more than 84 icons, refresh_leaderboard drops those with an older number.
    ++icon_passes_;
    return pass;
}

CompetitionScreenPresenter::RowIcon CompetitionScreenPresenter::choose_icon(cs::RowView& row,
                                                                            const ordered_json& record,
                                                                            const IconPass& pass) {
    // An empty result means neither shown nor awaited: the row keeps its avatar and
    // refresh_avatars passes it over.
    if (!app_.should_use_competition_record_youtube_avatar(record)) return {};
    // A record with a channel names its icon's file by the channel alone.
    const std::string channel = profile::record_text(record, "youtube_channel_id");
    // A kept icon saves both the path lookup and the decoded-icon lookup. It can be used unchecked
    // because begin_icon_pass has already cleared the map if the folder or the size changed.
    if (const auto kept = shown_icons_.find(channel); kept != shown_icons_.end()) {
        row.avatar_key = kept->second.key;
        row.avatar = kept->second.picture;
        kept->second.pass = icon_passes_;
        return {true, {}};
    }
    // The file the row's icon is or will be cached in: a cached icon shows once it is decoded,
    // one still downloading once it is cached and decoded; the row shows its avatar until then,
    // and its icon's arrival changes that row alone (refresh_avatars).
    const std::optional<std::string> file = app_.youtube_avatar_cache_path_in(pass.cache, record);
    if (!file) return {};
    const std::optional<ShownChannelIcon> icon = app_.get_shown_channel_icon(*file, pass.side);
    // The file name goes back to the caller, which lists the record for download and the file for
    // refresh_avatars.
    if (!icon) return {false, *file};
    show_icon(row, *icon);
    // Has to follow show_icon, because the kept copy is taken from the row's key and picture.
    keep_shown_icon(channel, row);
    return {true, {}};
}

void CompetitionScreenPresenter::keep_shown_icon(const std::string& channel, const cs::RowView& row) {
    // Marked with the current pass, so an icon that arrives between two full refreshes counts as
    // used by the board now shown. An older picture of the same channel is replaced.
    shown_icons_.insert_or_assign(channel, ShownIcon{row.avatar_key, row.avatar, icon_passes_});
}

void CompetitionScreenPresenter::show_icon(cs::RowView& row, const ShownChannelIcon& icon) {
    row.avatar_key = "icon:" + icon.id;
    // Key and picture are changed together, so that the key always names the picture beside it.
    row.avatar = QPixmap::fromImage(icon.image);
}

// Pictures are kept by avatar and size, so a new side scales anew while rows with the same avatar
// share one picture. A picture that failed to load is kept as well and is not tried again.
const QPixmap& CompetitionScreenPresenter::avatar_picture(const std::string& avatar_id, int side) {
    const auto key = std::make_pair(avatar_id, side);
    if (const auto found = avatar_pictures_.find(key); found != avatar_pictures_.end()) return found->second;
    const QPixmap full = app_.load_avatar_photo(avatar_id, 1);
    // A null pixmap is passed through, as Qt warns when asked to scale one. The aspect ratio is
    // kept: a 200 by 100 photo at side 40 becomes 40 by 20.
    QPixmap shown = full.isNull() ? full : full.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return avatar_pictures_.emplace(key, std::move(shown)).first->second;
}

// Goes through the rows still waiting and fills in the icons that are ready now. The others stay
// listed for the next call, and the order and texts of the table do not change.
void CompetitionScreenPresenter::refresh_avatars() {
    const int side = screen_.avatar_pixels();
    bool changed = false;
    for (std::size_t i = 0; i < awaited_icons_.size() && i < table_.rows.size(); ++i) {
        if (awaited_icons_[i].empty()) continue;
        const std::optional<ShownChannelIcon> icon = app_.get_shown_channel_icon(awaited_icons_[i], side);
        if (!icon) continue;
        show_icon(table_.rows[i], *icon);
        // Kept for later passes only if the size is the one shown_icons_ was filled for. Otherwise
        // a refresh at the old size would reuse a picture of the wrong size.
        if (side == shown_icons_side_ && i < shown_.size())
            keep_shown_icon(profile::record_text(shown_[i], "youtube_channel_id"), table_.rows[i]);
        // Emptied so that the next call skips this row instead of fetching and drawing the same
        // icon again.
        awaited_icons_[i].clear();
        changed = true;
    }
    // Only the rows whose picture changed are written again.
    if (changed) screen_.set_table(table_);
}

// A row outside the board, such as a click that arrives after the board shrank, gives an empty
// object instead of failing. It is static because the function returns a reference.
const ordered_json& CompetitionScreenPresenter::shown_record(int row) const {
    static const ordered_json none = ordered_json::object();
    if (row < 0 || row >= static_cast<int>(shown_.size())) return none;
    return shown_[static_cast<std::size_t>(row)];
}

void CompetitionScreenPresenter::_on_trust_clicked(int row) {
    // record and channel refer into shown_, which a leaderboard refresh replaces, so they must not
    // be used after the redraw at the end.
    const ordered_json& record = shown_record(row);
    const ordered_json& channel = values::member(record, "youtube_channel_id");
    if (!values::is_truthy(channel)) return;
    // The mark is worked out anew at the click, so the toggle starts from the present state, not
    // from what the table showed. Without the marker hook the channel counts as not trusted and
    // the click trusts it.
    const bool trusted_now = hooks_.get_competition_trusted_marker &&
                             hooks_.get_competition_trusted_marker()(record) == competition::TRUSTED_MARK;
    if (hooks_.set_competition_channel_trusted)
        hooks_.set_competition_channel_trusted(channel, values::member(record, "youtube_channel_title"), !trusted_now);
    // Toggling redraws nothing of its own.
    app_.update_competition_leaderboard_table();
}

// The row is not checked here: one outside the board passes on what values::member gives for an
// empty record.
void CompetitionScreenPresenter::_on_watch_clicked(int row) {
    if (hooks_.open_competition_watch_url)
        hooks_.open_competition_watch_url(values::member(shown_record(row), "video_url"));
}

void CompetitionScreenPresenter::_on_report_clicked(int row) {
    const std::vector<state::CompetitionRowActions>& actions = app_.competition.competition_row_actions;
    if (!hooks_.start_competition_report) return;
    // The actions kept by the last refresh are preferred; for a row beyond them they are worked
    // out from the record instead, which is empty if the row is off the board too.
    if (row >= 0 && row < static_cast<int>(actions.size()))
        hooks_.start_competition_report(kept_leaderboard_row_actions(actions[static_cast<std::size_t>(row)]));
    else
        hooks_.start_competition_report(leaderboard_row_actions(shown_record(row)));
}

}  // namespace quelvar::app::competition_screen
