/*
 * Brings a stored draw of start time, date, weather, track and car into one fixed shape, in which
 * a slot without a usable value is null. The readiness check and the preview both normalize their
 * input first, so they accept raw stored data and agree on what counts as empty.
 */
#include "services/modes/race_package.h"

#include "core/values.h"
#include "services/rules/preset_progress.h"

namespace quelvar::modes {

namespace {

// The value read as text and trimmed; a value that reads false is the empty text.
std::string trimmed_text(const ordered_json& value) {
    return values::is_truthy(value) ? values::trim(values::to_text(value)) : std::string();
}

// Storing null instead of an empty text leaves a single form of "not drawn" for text slots.
ordered_json text_or_null(const std::string& text) { return text.empty() ? ordered_json() : ordered_json(text); }

}  // namespace

ordered_json get_default_high_stakes_race_package() {
    return {{"sun", nullptr}, {"date", nullptr}, {"weather", nullptr}, {"track", nullptr}, {"car", nullptr}};
}

ordered_json get_normalized_high_stakes_race_package(const ordered_json& raw_package,
                                                     const SeasonDateLookup& season_date) {
    ordered_json package = get_default_high_stakes_race_package();
    // Anything that is not a record yields the empty draw, so callers can index the slots without
    // checking.
    if (!raw_package.is_object()) return package;
    package["sun"] = text_or_null(trimmed_text(values::member(raw_package, "sun")));
    // The rows are sanitized before the date is handled, because the season lookup receives the
    // cleaned weather row. A stored date wins over the lookup, which is used only when weather is
    // present and a lookup was supplied.
    for (const char* key : {"weather", "track", "car"})
        package[key] = rules::sanitize_progress_selection_row(values::member(raw_package, key));
    ordered_json date = values::member(raw_package, "date");
    if (!values::is_truthy(date) && values::is_truthy(package["weather"]) && season_date)
        date = season_date(package["weather"]);
    package["date"] = text_or_null(trimmed_text(date));
    return package;
}

bool is_high_stakes_race_package_ready(const ordered_json& race_package) {
    // Checking the normalized copy means a start time of blanks only counts as missing.
    const ordered_json package = get_normalized_high_stakes_race_package(race_package);
    for (std::string_view key : RACE_PACKAGE_SLOT_KEYS)
        if (!values::is_truthy(values::member(package, key))) return false;
    return true;
}

ordered_json build_high_stakes_preview_display_values(const ordered_json& race_package, const TranslateKey& tr) {
    const ordered_json package = get_normalized_high_stakes_race_package(race_package);
    // Without a translator the key itself serves as the caption.
    const auto caption = [&tr](const char* key) { return tr ? tr(key) : std::string(key); };
    ordered_json shown = {{"Time", caption("high_stakes_slot_time")},
                          {"Weather", caption("high_stakes_slot_weather")},
                          {"Track", caption("high_stakes_slot_track")},
                          {"Car", caption("high_stakes_slot_car")}};
    // Captions stay in place for slots with no value. Indexing the const package is valid because
    // normalization always creates these keys; on a const JSON object an absent key would be
    // undefined behavior.
    if (values::is_truthy(package["sun"])) shown["Time"] = values::to_text(package["sun"]);
    for (const auto& [slot, key] : {std::pair{"Weather", "weather"}, {"Track", "track"}, {"Car", "car"}}) {
        const ordered_json& row = package[key];
        // An undrawn slot, or a row without a Name, keeps its caption.
        if (!row.is_object()) continue;
        const ordered_json& name = values::member(row, "Name");
        if (values::is_truthy(name)) shown[slot] = values::to_text(name);
    }
    return shown;
}

}  // namespace quelvar::modes
