// The academy's lessons on the hub: the catalogue's loading and look-up, and the content and race
// selection of a lesson race, over the shipped content list.
#include <stdexcept>

#include "app/hub/quelvar_app.h"
#include "config/config.h"
#include "config/constants.h"
#include "core/values.h"
#include "services/content/weather.h"
#include "services/modes/academy/catalogue.h"
#include "services/modes/academy/lesson_selection.h"

namespace quelvar::app {

ordered_json AcademyModeMixin::load_academy_lessons() const {
    const QuelvarApp& app = self();
    // The loader receives both the compiled lessons and the path of the asset file; which of them
    // is used is decided there, and any remark on it comes back as the optional log line.
    academy::CatalogueLoad loaded =
        academy::load_academy_lessons(app.cfg().get_compiled_academy_lessons(), get_academy_lessons_path());
    if (loaded.log_line) app.log_event(*loaded.log_line);
    // A member of a local is not moved by itself on return, so without the explicit move the whole
    // catalogue would be copied.
    return std::move(loaded.document);
}

std::filesystem::path AcademyModeMixin::get_academy_lessons_path() const {
    return self().cfg().get_assets_path("academy_lessons.json");
}

// Hands out a copy, so the caller's lesson stays valid if the catalogue is loaded again. An
// unknown id gives an empty optional.
std::optional<ordered_json> AcademyModeMixin::get_academy_lesson_by_id(const ordered_json& lesson_id) const {
    const ordered_json* lesson = academy::get_academy_lesson_by_id(self().data.academy_lessons, lesson_id);
    if (lesson == nullptr) return std::nullopt;
    return *lesson;
}

// Collects what the lesson services need from the hub. The struct points into the app's content
// and configuration instead of copying them, so build it afresh for each call and do not keep it
// beyond the app.
academy::LessonContentInputs AcademyModeMixin::academy_lesson_inputs() const {
    const QuelvarApp& app = self();
    const config::Config& c = app.cfg();
    academy::LessonContentInputs in;
    in.default_pool = &app.content.default_pool;
    in.weather_mode = app.weather.weather_mode;
    in.ac_path = c.AC_PATH;
    in.opponent_count = app.get_opponent_count();
    in.dlc_labels = config::DLC_LABELS;
    in.content_rules = &c.CONTENT_RULES;
    in.virtual_base_weather = &c.VIRTUAL_BASE_WEATHER;
    in.classify_weather = [&app](const ordered_json& row) { return app.classify_weather(row); };
    // The captures refer to the app's configuration itself and not to a local of this function, so
    // the callable still works after the return.
    in.resolve_weather_type = [&c](const ordered_json& row) {
        return content::resolve_weather_type(row, c.AC_PATH, c.VIRTUAL_BASE_WEATHER, c.KUNOS_WEATHER_TYPES);
    };
    return in;
}

std::vector<content::ContentIssueRecord> AcademyModeMixin::get_academy_lesson_content_issues(
    const ordered_json& lesson) const {
    return academy::get_academy_lesson_content_issues(academy_lesson_inputs(), lesson);
}

bool AcademyModeMixin::ensure_academy_lesson_required_content(const ordered_json& lesson, bool show_popup,
                                                              std::string_view trigger) {
    QuelvarApp& app = self();
    // Scanned anew on each call, so content installed since the last attempt is noticed.
    std::vector<content::ContentIssueRecord> issues = get_academy_lesson_content_issues(lesson);
    if (issues.empty()) {
        // Closes a dialog left from an earlier attempt; this is how a refresh from within the
        // dialog ends once nothing is missing.
        app.close_missing_content_dialog();
        return true;
    }
    // Logged before the list is moved into the dialog, after which its size could no longer be
    // relied on.
    app.log_academy_event(academy::lesson_content_scan_log_line(lesson, trigger, issues.size()));
    if (show_popup) {
        // The lesson is captured by value because the dialog can call back after this function has
        // returned. The callback repeats the check, which shows what is still missing or closes
        // the dialog; it does not start the race.
        app.show_missing_content_dialog({}, std::move(issues), [this, lesson] {
            return ensure_academy_lesson_required_content(lesson, true, "refresh_button");
        });
    }
    return false;
}

ordered_json AcademyModeMixin::build_academy_selection_from_race_config(const ordered_json& race_config) {
    QuelvarApp& app = self();
    // Draws from the hub's own random generator, so building a selection can advance its state.
    academy::LessonSelectionBuild built =
        academy::build_academy_selection_from_race_config(academy_lesson_inputs(), race_config, app.selection.rng);
    // The compatibility message and the failure are separate: a build can report a key for the
    // player and still lack a selection, in which case the exception follows the message.
    if (built.compatibility_error_key) app.show_compatibility_error(*built.compatibility_error_key);
    if (!built.selection) throw std::runtime_error(built.error);
    return std::move(*built.selection);
}

}  // namespace quelvar::app
