/*
 * Turns a track length or a car's data sheet into one of five difficulty words. A track length is
 * screened for null, empty and negative input, normalized to metres and put on a ladder of bounds.
 * A car gets up to three attempts at kilograms per horsepower: the stated ratio, weight divided by
 * power, then the stated ratio read as horsepower per tonne. An attempt counts only inside one
 * plausible band, and a car that fails them all is "normal".
 */
#include "services/content/verdicts.h"

#include <QRegularExpression>
#include <QString>

#include "core/values.h"
#include "services/content/pool.h"

namespace quelvar::content {

namespace {

// The band, in kilograms per horsepower, that a ratio must fall in to be believed. It also tells
// units apart: a stated 250 lies above 30, so it is tried as horsepower per tonne.
constexpr double kMinPlausibleRatio = 0.3;
constexpr double kMaxPlausibleRatio = 30.0;
constexpr double kKgPerTonne = 1000.0;
constexpr double kKgPerPound = 0.4536;
constexpr double kHpPerKw = 1.341;

bool plausible(double ratio) { return ratio >= kMinPlausibleRatio && ratio <= kMaxPlausibleRatio; }

QString to_qstring(const std::string& text) { return QString::fromStdString(text); }

// Patterns are compiled once per thread: the list builder judges cars from several workers.
const QRegularExpression& pounds_unit() {
    thread_local const QRegularExpression re(R"(\blbs?\b)", QRegularExpression::CaseInsensitiveOption);
    return re;
}
const QRegularExpression& kilowatt_unit() {
    thread_local const QRegularExpression re(R"(\bkw\b)", QRegularExpression::CaseInsensitiveOption);
    return re;
}
const QRegularExpression& thousands_comma() {
    // The lookahead keeps the digits out of the match, so removing it deletes the comma alone:
    // "1,200" becomes "1200", while "3,5" keeps its comma for the decimal step.
    thread_local const QRegularExpression re(R"(,(?=\d{3}(?:\D|$)))");
    return re;
}
const QRegularExpression& first_number() {
    thread_local const QRegularExpression re(R"([-+]?\d*\.?\d+)");
    return re;
}
const QRegularExpression& per_tonne_marker() {
    thread_local const QRegularExpression re(R"(/(?:t|tonne|ton)\b|\b(?:tonne|ton)\b)",
                                             QRegularExpression::CaseInsensitiveOption);
    return re;
}

// How many decimal digits a whole number written without leading zeros has decides its size
// before any fixed-width type could overflow.
DifficultyVerdict track_ladder(const std::string& metres) {
    if (metres.empty() || metres.find_first_not_of("0123456789") != std::string::npos) return "normal";
    // More than six digits means at least 1000000 metres, so a value just above the last bound
    // stands in and the text is not parsed.
    const auto value = metres.size() > 6 ? std::optional<std::int64_t>(10001) : values::parse_int(metres);
    if (!value || *value <= 0) return "normal";
    if (*value <= 2500) return "very_easy";
    if (*value <= 4000) return "easy";
    if (*value <= 7000) return "normal";
    if (*value <= 10000) return "hard";
    return "very_hard";
}

}  // namespace

DifficultyVerdict compute_track_verdict(const ordered_json& length_m) {
    if (length_m.is_null()) return "normal";
    const std::string text =
        values::trim(length_m.is_string() ? length_m.get<std::string>() : values::to_text(length_m));
    if (text.empty() || text.starts_with('-')) return "normal";
    if (length_m.is_number() && values::to_real(length_m).value_or(0.0) <= 0.0) return "normal";
    return track_ladder(normalize_track_length_m(length_m));
}

// Units are looked up before the text is rewritten, and only the first number counts. As a weight,
// "2,900 lbs" loses its comma, reads 2900 and becomes 2900 * 0.4536 = 1315.44 kilograms.
std::optional<double> _parse_spec_number(const ordered_json& raw_val, bool is_weight, bool is_power) {
    if (raw_val.is_null()) return std::nullopt;
    const std::string trimmed =
        values::trim(raw_val.is_string() ? raw_val.get<std::string>() : values::to_text(raw_val));
    if (trimmed.empty()) return std::nullopt;
    QString text = to_qstring(trimmed);
    const bool pounds = pounds_unit().match(text).hasMatch();
    const bool kilowatts = kilowatt_unit().match(text).hasMatch();
    // In a plain ratio a comma is a decimal one: "4,125" must read 4.125 there, but 4125 as a
    // weight.
    if (is_weight || is_power) text.remove(thousands_comma());
    text.replace(',', '.');
    const auto match = first_number().match(text);
    if (!match.hasMatch()) return std::nullopt;
    auto value = values::parse_real(match.captured(0).toStdString());
    if (!value) return std::nullopt;
    if (is_weight && pounds) {
        *value *= kKgPerPound;
    } else if (is_power && kilowatts) {
        *value *= kHpPerKw;
    }
    return value;
}

// Fewer kilograms per horsepower means a harder car. Upper bounds are inclusive: 2.6 is "hard",
// 2.61 is "normal".
DifficultyVerdict _eval_scale(double pw) {
    if (pw <= 1.8) return "very_hard";
    if (pw <= 2.6) return "hard";
    if (pw <= 4.5) return "normal";
    if (pw <= 6.0) return "easy";
    return "very_easy";
}

namespace {

DifficultyVerdict verdict_from_specs(const ordered_json& specs) {
    const ordered_json empty = ordered_json::object();
    const ordered_json& data = specs.is_object() ? specs : empty;

    const std::string stated = row_text_trimmed(data, "pwratio");
    const bool per_tonne = per_tonne_marker().match(to_qstring(stated)).hasMatch();
    const auto ratio = _parse_spec_number(stated);
    // A believable stated ratio wins over weight and power. The tonne marker rules it out even
    // inside the band, since "25 hp/t" is not 25 kilograms per horsepower.
    if (!per_tonne && ratio && plausible(*ratio)) return _eval_scale(*ratio);

    // The contains test is needed: indexing a const JSON object with a missing key is undefined. A
    // missing figure becomes null, which parses to nothing.
    const auto member = [&](const char* key) { return data.contains(key) ? data[key] : ordered_json(); };
    const auto weight = _parse_spec_number(member("weight"), true, false);
    const auto power = _parse_spec_number(member("bhp"), false, true);
    if (weight && power && *weight > 0.0 && *power > 0.0) {
        const double computed = *weight / *power;
        if (plausible(computed)) return _eval_scale(computed);
    }

    // A ratio given the other way round: horsepower per tonne.
    if (ratio && *ratio > 0.0 && (per_tonne || *ratio > kMaxPlausibleRatio)) {
        // 250 horsepower per tonne gives 1000 / 250 = 4.0 kilograms per horsepower, which is
        // "normal".
        const double inverted = kKgPerTonne / *ratio;
        if (plausible(inverted)) return _eval_scale(inverted);
    }
    return "normal";
}

}  // namespace

DifficultyVerdict compute_car_verdict(const ordered_json& car_dir_or_data) {
    if (car_dir_or_data.is_object()) {
        const auto specs = car_dir_or_data.find("specs");
        return verdict_from_specs(specs != car_dir_or_data.end() ? *specs : car_dir_or_data);
    }
    if (car_dir_or_data.is_string() && !car_dir_or_data.get_ref<const std::string&>().empty()) {
        return verdict_from_specs(read_car_ui_metadata(car_dir_or_data.get<std::string>()).specs);
    }
    return "normal";
}

DifficultyVerdict compute_car_verdict(const CarUiMetadata& car) { return verdict_from_specs(car.specs); }

}  // namespace quelvar::content
