/*
 * Works on the queue, the blocker flags and the announced tiers as plain values and hands back new
 * ones, leaving storage and the showing of popups to the caller. Star items are told apart by
 * achievement id and star count together, insignia items by a text key. An appended star item also
 * yields a log line, so the caller can log after the queue has been built. Closing a popup leads
 * to the tier function, which extends the announced list.
 */
#include "services/modes/achievements/queue.h"

#include <algorithm>
#include <set>

#include "core/values.h"
#include "services/modes/achievements/readings.h"

namespace quelvar::modes::achievements {

std::string notification_type(const ordered_json& item) {
    std::string type = loose_key(field(item, "notification_type"));
    // Items without a type are therefore treated as star items, duplicate check included.
    return type.empty() ? std::string("achievement") : type;
}

namespace queue_detail {

// The id is lower-cased, so two spellings count as one achievement. Two and three stars of the
// same id are different keys and may both be queued.
std::pair<std::string, std::int64_t> star_key(const ordered_json& item) {
    return {loose_key(field(item, "achievement_id")), whole_or(field(item, "stars"))};
}

}  // namespace queue_detail

QueueAppend append_achievement_notifications(const ordered_json& queue, const ordered_json& notifications) {
    QueueAppend out;
    // Anything but a list is replaced by an empty queue.
    out.queue = queue.is_array() ? queue : ordered_json::array();
    std::set<std::pair<std::string, std::int64_t>> known;
    for (const ordered_json& item : out.queue) {
        if (notification_type(item) != "achievement") continue;
        auto key = queue_detail::star_key(item);
        if (!key.first.empty()) known.insert(std::move(key));
    }
    for (const ordered_json& item : as_list(notifications)) {
        if (!item.is_object()) continue;
        if (notification_type(item) != "achievement") {
            // Other types are appended without a duplicate check. A caller that wants one item per
            // key has to ask queue_holds_notification_key() first.
            out.queue.push_back(item);
            continue;
        }
        auto key = queue_detail::star_key(item);
        if (key.first.empty() || known.count(key)) continue;
        out.queue.push_back(item);
        // Recording the key at once also refuses repeats inside the same batch. On an empty queue,
        // (a, 2), (a, 2), (a, 3) adds two items and logs queue sizes 1 and 2.
        known.insert(key);
        out.log_lines.push_back("Achievement notifications queue: enqueued achievement_id=" + key.first +
                                " | stars=" + std::to_string(key.second) +
                                " | queue_size=" + std::to_string(out.queue.size()));
    }
    return out;
}

std::optional<ordered_json> achievement_insignia_notification(std::string_view level, std::string_view insignia_key) {
    const std::string tier = values::trim_lower(level);
    const std::string mode = values::trim_lower(insignia_key);
    // Both words are compared after trimming and lower-casing: " Gold " with "Achievements" passes
    // and yields the key "insignia:gold:achievements".
    if ((tier != "gold" && tier != "silver") || mode != "achievements") return std::nullopt;
    return ordered_json{{"notification_type", "insignia"},
                        {"notification_key", "insignia:" + tier + ":" + mode},
                        {"title_key", tier + "_insignia_unlocked_title"},
                        {"message_key", tier + "_insignia_unlocked_" + mode + "_message"}};
}

bool queue_holds_notification_key(const ordered_json& queue, const std::string& key) {
    for (const ordered_json& item : as_list(queue)) {
        const ordered_json& stored = field(item, "notification_key");
        // The comparison is exact, with no trimming or lower-casing. Items without a key are
        // skipped, and a key that is not text is compared by its text form.
        if (!stored.is_null() && (stored.is_string() ? stored.get<std::string>() : values::to_text(stored)) == key) {
            return true;
        }
    }
    return false;
}

std::vector<std::string> notification_blockers(const BlockerState& s) {
    // The row order is the order of the words in the result and so in the text made from them.
    const std::pair<bool, const char*> table[] = {
        {s.dialog_active, "dialog_active"},
        {s.result_dialog_pending, "result_dialog_pending"},
        {s.popup_active, "popup_active"},
        {s.competition_popup_active, "competition_popup_active"},
        {s.startup_steam_check, "startup_steam_check"},
        {s.prelaunch_steam_check, "prelaunch_steam_check"},
        {s.pending_stage_start, "pending_stage_start"},
        {s.awaiting_race_result, "awaiting_race_result"},
        {s.ac_running, "ac_running"},
        {s.submit_dialog_open, "submit_dialog_open"},
    };
    std::vector<std::string> words;
    for (const auto& [holds, word] : table) {
        if (holds) words.emplace_back(word);
    }
    return words;
}

std::string blockers_text(const std::vector<std::string>& blockers) {
    if (blockers.empty()) return "unknown";
    std::string text;
    for (const std::string& word : blockers) text += (text.empty() ? "" : ",") + word;
    return text;
}

StarPopupFields star_popup_fields(const ordered_json& item) {
    StarPopupFields out;
    out.stars = whole_or(field(item, "stars"));
    // At least one glyph is shown even for 0 stars, and at most three: a stored 5 gives three
    // glyphs while `stars` stays 5.
    const std::int64_t glyphs = std::max<std::int64_t>(1, std::min<std::int64_t>(3, out.stars));
    for (std::int64_t i = 0; i < glyphs; ++i) out.stars_icons += "\u2605";
    const ordered_json& title = field(item, "title");
    out.name = title.is_null() ? std::string() : (title.is_string() ? title.get<std::string>() : values::to_text(title));
    return out;
}

ordered_json notified_tiers_after_popup(const ordered_json& notified, std::int64_t tier, bool sequential) {
    std::vector<std::int64_t> tiers;
    for (const ordered_json& value : as_list(notified)) {
        if (const auto t = loose_whole(value)) tiers.push_back(*t);
    }
    auto add = [&](std::int64_t t) {
        if (std::find(tiers.begin(), tiers.end(), t) == tiers.end()) tiers.push_back(t);
    };
    if (sequential) {
        add(tier);
    } else {
        // With [2] already announced and tier 3 closing, this branch gives [1, 2, 3], while the
        // sequential one gives [2, 3] and leaves tier 1 to be announced later.
        for (std::int64_t t = 1; t <= tier; ++t) add(t);
    }
    std::sort(tiers.begin(), tiers.end());
    return tiers;
}

}  // namespace quelvar::modes::achievements
