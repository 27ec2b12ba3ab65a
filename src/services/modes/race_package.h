#pragma once
// The race kept for a high-stakes round or a knockout stage (`RacePackage`): start time, date and
// the drawn weather, track and car rows. Its empty form, the normalisation every reader applies,
// the readiness test and the texts the four slot cards show. Shared by both modes and their
// screens; free functions that never change their argument and never throw on bad data.
#include <array>
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quelvar::modes {

using ordered_json = nlohmann::ordered_json;

// The season date ("YYYY-MM-DD") a content-list weather row implies; empty when there is none.
using SeasonDateLookup = std::function<std::string(const ordered_json& weather_row)>;
// A translation by key.
using TranslateKey = std::function<std::string(std::string_view key)>;

// The slot keys of a package's drawn values, in the slot cards' order (Time, Weather, Track, Car).
inline constexpr std::array<std::string_view, 4> RACE_PACKAGE_SLOT_KEYS = {"sun", "weather", "track", "car"};

// sun, date, weather, track and car, in this order, all null.
ordered_json get_default_high_stakes_race_package();

// Any stored value as a package: not a record gives the empty package. sun is the trimmed text
// (null when empty); weather, track and car are content-list rows without mod_url, Exclude and
// Votes (null when not a record); date is the stored date, else the season date of the weather
// (an empty `season_date` knows none), trimmed, null when empty. Normalising twice changes nothing.
ordered_json get_normalized_high_stakes_race_package(const ordered_json& raw_package,
                                                     const SeasonDateLookup& season_date = {});

// After normalisation sun, weather, track and car are all set; the date is not needed.
bool is_high_stakes_race_package_ready(const ordered_json& race_package);

// Slot name ("Time", "Weather", "Track", "Car", in this order) -> the text its card shows: the
// start time, the rows' "Name", and the translated slot caption where the package has nothing.
ordered_json build_high_stakes_preview_display_values(const ordered_json& race_package, const TranslateKey& tr);

}  // namespace quelvar::modes
