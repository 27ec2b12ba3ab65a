#pragma once
// The player's academy record (selected lesson, completions, stars, stored results, diploma page,
// insignia) and its normalisation against the lesson catalogue. Entries of lessons the catalogue
// does not know are carried along untouched: a damaged catalogue file or a renamed lesson must
// never erase what the player earned.
#include <nlohmann/json.hpp>

namespace quelvar::academy {

using ordered_json = nlohmann::ordered_json;

// A fresh insignia record: endpoint_sent false, both channel fields null.
ordered_json get_default_academy_insignia_progress();
// A fresh academy record with its seven keys in stored order.
ordered_json get_default_academy_progress();

// Any value as an insignia record; further keys are kept.
ordered_json get_normalized_academy_insignia_progress(const ordered_json& data);

// Any value as an academy record read against `catalogue` (a normalised lessons document).
// Known lessons come first, cleaned; entries under ids the catalogue lacks follow unchanged, and
// keys beyond the seven follow those. Never throws.
ordered_json get_normalized_academy_progress(const ordered_json& raw_progress, const ordered_json& catalogue);

// One stored lesson result reduced to the eight stored fields, each converted on its own.
ordered_json normalize_stored_lesson_result(const ordered_json& result);

}  // namespace quelvar::academy
