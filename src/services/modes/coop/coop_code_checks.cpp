/*
 * Decides whether a decoded co-op code is acceptable and names the refusals. Each fault function
 * first runs the payload check for its kind from the progress service, then adds limits on names,
 * standings, place or time, and stops at the first failure. Those failures all come back as
 * invalid_code; the other error codes are only given their words and message keys here. Nothing is
 * stored or changed, so the checks can run in any order.
 */
#include "services/modes/coop/coop_code_checks.h"

#include <cmath>

#include <QList>
#include <QString>

#include "config/constants.h"
#include "core/values.h"
#include "services/modes/coop/coop_record_reading.h"
#include "services/progress/coop_codes.h"

namespace quelvar::modes::coop {

namespace {

using values::member;

constexpr std::optional<CoopErrorCode> kInvalid = CoopErrorCode::invalid_code;

bool has_control_character(std::string_view name) {
    // The name is decoded to code points before the test, because bytes from 0x80 to 0x9F also
    // occur inside ordinary UTF-8 letters: "À" is C3 80 and must not count as a control character.
    const QString wide = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    for (const char32_t code_point : wide.toUcs4()) {
        if (code_point < 0x20 || (code_point >= 0x7F && code_point <= 0x9F)) return true;
    }
    return false;
}

bool acceptable_name_value(const ordered_json& value) { return is_acceptable_coop_nickname(read_text(value)); }

// A missing total reads as 0; a number must be finite (no JSON text can carry one that is not,
// but a number too large for a double arrives as an infinity).
bool finite_or_missing(const ordered_json& value) {
    if (!values::is_truthy(value)) return true;
    const std::optional<double> number = values::to_real(value);
    // A value that to_real cannot turn into a number passes here; only one that converts to an
    // infinity or NaN is refused.
    return !number || std::isfinite(*number);
}

bool acceptable_standings(const ordered_json& code) {
    // Anything but a list reads as no standings.
    const ordered_json& rows = member(code, "standings");
    if (!rows.is_array()) return true;
    // The row limit comes before the loop, so an oversized list is refused without reading its
    // rows.
    if (rows.size() > MAX_COOP_STANDINGS_ROWS) return false;
    for (const ordered_json& row : rows) {
        if (!acceptable_name_value(member(row, "p")) || !finite_or_missing(member(row, "t"))) return false;
    }
    return true;
}

}  // namespace

std::string_view to_word(CoopErrorCode error) {
    switch (error) {
        case CoopErrorCode::session_mismatch: return "session_mismatch";
        case CoopErrorCode::duplicate_nickname: return "duplicate_nickname";
        case CoopErrorCode::wrong_stage: return "wrong_stage";
        case CoopErrorCode::unknown_participant: return "unknown_participant";
        case CoopErrorCode::invalid_code: return "invalid_code";
    }
    // Reached only by a value outside the enumerators. With no default case, compilers can warn
    // when a new enumerator is left out of the switch.
    return "invalid_code";
}

std::string_view coop_error_key(CoopErrorCode error) {
    switch (error) {
        case CoopErrorCode::session_mismatch: return "coop_error_session_mismatch";
        case CoopErrorCode::duplicate_nickname: return "coop_error_duplicate_nickname";
        case CoopErrorCode::wrong_stage: return "coop_error_wrong_stage";
        case CoopErrorCode::unknown_participant: return "coop_error_unknown_participant";
        case CoopErrorCode::invalid_code: return "coop_error_invalid_code";
    }
    return "coop_error_invalid_code";
}

bool is_acceptable_coop_nickname(std::string_view name) {
    // Trimming comes first, so blanks around the name do not use up its length. The length is
    // counted in code points, so "é" counts as one although it takes two bytes.
    const std::string trimmed = values::trim(name);
    return values::code_point_length(trimmed) <= static_cast<std::size_t>(config::MAX_NICKNAME_LENGTH) &&
           !has_control_character(trimmed);
}

std::optional<CoopErrorCode> coop_invite_fault(const ordered_json& code) {
    if (!progress::is_valid_coop_invite(code) || !acceptable_name_value(member(code, "organizer"))) return kInvalid;
    return std::nullopt;
}

std::optional<CoopErrorCode> coop_confirm_fault(const ordered_json& code) {
    if (!progress::is_valid_coop_confirm(code) || !acceptable_name_value(member(code, "participant"))) {
        return kInvalid;
    }
    return std::nullopt;
}

std::optional<CoopErrorCode> coop_stage_code_fault(const ordered_json& code) {
    if (!progress::is_valid_coop_stage_code(code) || !acceptable_standings(code)) return kInvalid;
    if (!acceptable_name_value(member(code, "organizer"))) return kInvalid;
    const ordered_json& roster = member(code, "roster");
    // The checks in this function do not demand a roster list: without one, the code passes on its
    // standings and organizer. With one, a single bad name refuses the whole code.
    if (!roster.is_array()) return std::nullopt;
    for (const ordered_json& name : roster) {
        if (!acceptable_name_value(name)) return kInvalid;
    }
    return std::nullopt;
}

std::optional<CoopErrorCode> coop_result_code_fault(const ordered_json& code) {
    if (!progress::is_valid_coop_result_code(code) || !acceptable_name_value(member(code, "participant"))) {
        return kInvalid;
    }
    // An unreadable position falls back to 0, which lies below the first place and is refused by
    // the same range test.
    const std::int64_t position = read_whole(member(code, "position"), 0);
    if (position < 1 || position > MAX_COOP_POSITION) return kInvalid;
    // Stricter than a standings total: a time that yields no finite number is refused instead of
    // passing as missing.
    const std::optional<double> time = values::to_finite_real(member(code, "time"));
    if (!time) return kInvalid;
    return std::nullopt;
}

// Beyond the payload check, the only names looked at are those in the standings rows.
std::optional<CoopErrorCode> coop_final_code_fault(const ordered_json& code) {
    if (!progress::is_valid_coop_final(code) || !acceptable_standings(code)) return kInvalid;
    return std::nullopt;
}

}  // namespace quelvar::modes::coop
