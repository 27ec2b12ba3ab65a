// The achievement definitions on the hub: where the file lives, the load at start and after a
// bundle import, the authored views, and the texts through the main window's `tr`.
#include <filesystem>

#include "app/hub/quelvar_app.h"
#include "core/atomic_file.h"
#include "core/values.h"
#include "services/modes/achievements/definitions.h"
#include "services/modes/achievements/readings.h"
#include "services/modes/achievements/texts.h"

namespace quelvar::app {

namespace ach = modes::achievements;

namespace achievements_definitions {

// The returned function holds the hub by reference, so it must not outlive `app`. The callers here
// use it up within their own call.
ach::Translate translate(const QuelvarApp& app) {
    return [&app](std::string_view key, const std::map<std::string, std::string>& fields) { return app.tr(key, fields); };
}

}  // namespace achievements_definitions

std::filesystem::path AchievementsModeMixin::get_achievements_path() const {
    return self().cfg().get_assets_path("achievements.json");
}

ordered_json AchievementsModeMixin::get_default_achievements_document() const {
    return ach::default_achievements_document();
}

ordered_json AchievementsModeMixin::normalize_achievements_document(const ordered_json& raw) const {
    return ach::normalize_achievements_document(raw);
}

// A compiled table from the config wins, and then the disk is not touched. Otherwise the file is
// read, and a load error goes to the log while a document still comes back.
ordered_json AchievementsModeMixin::load_achievements_document() const {
    const QuelvarApp& app = self();
    if (const ordered_json* compiled = app.cfg().get_compiled_achievements()) {
        return ach::document_from_compiled_table(*compiled);
    }
    const std::filesystem::path path = get_achievements_path();
    std::error_code ec;
    // `symlink_status` looks at the link itself, not at its target: a link that points nowhere
    // still counts as present and goes on to the read, rather than passing for a missing file. A
    // status error counts as absent.
    const bool exists = std::filesystem::exists(std::filesystem::symlink_status(path, ec)) && !ec;
    // Three cases reach `read_definitions_file`: bytes, a read error, or neither when there is no
    // file. Keep them apart, since an unreadable file is not a missing one.
    std::optional<std::string> bytes;
    std::optional<std::string> read_error;
    if (exists) {
        files::ReadOutcome read = files::read_regular_file(path, ach::DEFINITIONS_MAX_BYTES);
        if (read.bytes) {
            bytes = std::move(read.bytes);
        } else {
            read_error = read.error;
        }
    }
    ach::DefinitionsFileRead outcome = ach::read_definitions_file(bytes, read_error);
    // The file sits in the program's own install: it is read as it stands and never written,
    // a missing or differently laid out one read as its normalised document in memory.
    if (outcome.load_error) app.log_event(*outcome.load_error);
    // A member of a local is not moved implicitly on return, so without `std::move` the whole
    // document would be copied.
    return std::move(outcome.document);
}

// Under a pin the list comes from the views taken when the pin was made, so a document changed
// meanwhile shows here once the pin has gone. The two getters below follow the same rule.
ordered_json AchievementsModeMixin::get_authored_achievements_list() const {
    if (const auto& pinned = self().achievements_reads.pinned) return pinned->authored->list;
    return ach::authored_achievements_list(self().data.achievements_document);
}

ordered_json AchievementsModeMixin::get_authored_achievement_map() const {
    if (const auto& pinned = self().achievements_reads.pinned) return pinned->authored->map;
    return ach::authored_achievement_map(self().data.achievements_document);
}

std::vector<std::string> AchievementsModeMixin::get_authored_achievement_ids() const {
    if (const auto& pinned = self().achievements_reads.pinned) return pinned->authored->ids;
    return ach::authored_achievement_ids(self().data.achievements_document);
}

std::string AchievementsModeMixin::tr_fallback(std::string_view key, std::string_view fallback) const {
    return ach::tr_fallback(achievements_definitions::translate(self()), key, fallback);
}

// The argument goes along beside the resolved row, so the title still has the id to work from when
// no authored row matches it.
std::string AchievementsModeMixin::get_achievement_title(const ordered_json& row_or_id) const {
    return ach::achievement_title(achievements_definitions::translate(self()), resolve_achievement_row(row_or_id),
                                  row_or_id);
}

std::string AchievementsModeMixin::get_achievement_description(const ordered_json& row_or_id) const {
    return ach::achievement_description(achievements_definitions::translate(self()), resolve_achievement_row(row_or_id));
}

// The progress view is asked for with an empty object, and the texts take just two numbers from
// it: the balance and the graduation lesson count.
std::array<std::string, 3> AchievementsModeMixin::get_achievement_tier_texts(const ordered_json& row_or_id) const {
    const ach::ProgressView view = achievement_progress_view(ordered_json::object());
    ach::TierTextInputs in;
    in.tr = achievements_definitions::translate(self());
    in.balance = view.balance;
    in.graduation_lesson_count = view.graduation_lesson_count;
    return ach::achievement_tier_texts(resolve_achievement_row(row_or_id), in);
}

// An object is taken to be a row already and passes unchanged, authored or not; anything else is
// turned into a key for the authored map. That map is a temporary, so the row has to be copied out
// within the return statement.
ordered_json AchievementsModeMixin::resolve_achievement_row(const ordered_json& row_or_id) const {
    if (row_or_id.is_object()) return row_or_id;
    return ach::as_record(values::member(get_authored_achievement_map(), ach::loose_key(row_or_id)));
}

}  // namespace quelvar::app
