#pragma once
// Difficulty verdicts of cars and track layouts, from "very_easy" to "very_hard": a track by
// its length, a car by its kilograms per horsepower. Whatever cannot be judged is "normal".
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "services/content/metadata.h"

namespace quelvar::content {

// "very_easy", "easy", "normal", "hard" or "very_hard".
using DifficultyVerdict = std::string;

// Length in metres (number or text, any of the forms normalize_track_length_m reads).
DifficultyVerdict compute_track_verdict(const ordered_json& length_m);

// From a record holding "specs", bare specs, or the path text of a car folder, its "ui"
// folder or its "ui_car.json". Pass the record when it has been read already.
DifficultyVerdict compute_car_verdict(const ordered_json& car_dir_or_data);
DifficultyVerdict compute_car_verdict(const CarUiMetadata& car);

// A figure of the car's data sheet as a number: thousands separators and decimal commas understood; pounds
// turned into kilograms for a weight and kilowatts into horsepower for a power.
std::optional<double> _parse_spec_number(const ordered_json& raw_val, bool is_weight = false, bool is_power = false);
// The verdict of a ratio in kilograms per horsepower.
DifficultyVerdict _eval_scale(double pw);

}  // namespace quelvar::content
