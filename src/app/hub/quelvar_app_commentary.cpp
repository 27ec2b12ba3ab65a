// The draw commentary on the hub: the live spin state, the current language, the comments
// document and the repeat history bound in, and the line the tournament screen shows.
#include "app/hub/quelvar_app.h"
#include "config/config.h"
#include "config/constants.h"
#include "core/values.h"

namespace quelvar::app {

std::optional<selection::GachaCommentGrade> QuelvarApp::get_gacha_comment_grade(const ordered_json& selection) const {
    // An empty or null selection falls back to the current draw. Both choices are existing
    // objects, so the reference copies nothing.
    const ordered_json& drawn = values::is_truthy(selection) ? selection : tournament.current_selection;
    return selection::get_gacha_comment_grade(drawn, cfg().CONTENT_RULES,
                                              [this](const ordered_json& row) { return classify_weather(row); });
}

std::optional<selection::GachaCommentBucket> QuelvarApp::get_gacha_comment_bucket() const {
    return selection::get_gacha_comment_bucket(tournament.spin_mode, tournament.remaining_spins);
}

std::string QuelvarApp::get_gacha_comment_text(ordered_json& entry) {
    const std::string language = normalize_locale(current_locale());
    return selection::get_gacha_comment_text(entry, language, data.gacha_comments, tournament._gacha_comments_by_en);
}

// The repeat history and the random generator go in by address, so the selection works on the
// hub's own state rather than on copies.
std::optional<ordered_json> QuelvarApp::select_gacha_comment_entry(std::string_view bucket, std::string_view grade) {
    const std::string language = normalize_locale(current_locale());
    return selection::select_gacha_comment_entry(
        bucket, grade, data.gacha_comments,
        {language, &tournament._gacha_comments_by_en, &tournament.last_gacha_comment_keys, &selection.rng});
}

void QuelvarApp::refresh_gacha_comment_display() {
    tournament.gacha_comment_display.set(get_gacha_comment_text(tournament.current_gacha_comment_entry));
    // The dirty flag is set before the frame refresh, once the new text is already in the display
    // variable.
    tournament_screen.custom_tk_tournament_dirty = true;
    refresh_custom_tk_tournament_frame(true);
}

void QuelvarApp::clear_gacha_comment() {
    // The entry becomes JSON null, and the refresh then derives the shown text from that null
    // entry.
    tournament.current_gacha_comment_entry = nullptr;
    refresh_gacha_comment_display();
}

// Picks a new comment for the current draw, or clears the line when there is no running
// tournament, known mode, grade or bucket. A non-empty force_bucket replaces the bucket worked out
// from the remaining spins.
void QuelvarApp::update_gacha_comment(std::string_view force_bucket) {
    const config::SpinMode* mode = config::find_spin_mode(tournament.spin_mode);
    // The null test on mode must stay ahead of the max_spins read below.
    if (!tournament.tournament_started || !mode) return clear_gacha_comment();
    // Before the stage's first spin there is no draw of this stage to talk about.
    if (tournament.remaining_spins >= mode->max_spins && force_bucket.empty()) return clear_gacha_comment();

    const std::optional<selection::GachaCommentGrade> grade = get_gacha_comment_grade();
    const std::optional<selection::GachaCommentBucket> bucket =
        force_bucket.empty() ? get_gacha_comment_bucket() : std::optional<std::string>(force_bucket);
    if (!grade || !bucket) return clear_gacha_comment();

    std::optional<ordered_json> entry = select_gacha_comment_entry(*bucket, *grade);
    // When no entry is selected, null is stored, so the previous draw's comment does not linger.
    tournament.current_gacha_comment_entry = entry ? std::move(*entry) : ordered_json();
    refresh_gacha_comment_display();
}

}  // namespace quelvar::app
