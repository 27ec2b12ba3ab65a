/*
 * Works out from a layer record and a clock whether a busted wallet's grant is due, how long is
 * left and which text says so. The status function reads balance, bust time and chip flag, gets
 * the amount from the function above it, then parses the bust text and counts the hours since. The
 * stamp formatter writes the form that the parser reads back. Nothing here pays the grant: the
 * result only reports it through should_grant.
 */
#include "services/modes/high_stakes/recovery.h"

#include <algorithm>

#include <QTimeZone>

#include "core/values.h"
#include "services/modes/high_stakes/stored_values.h"

namespace quelvar::modes::high_stakes {

namespace {

// Stored times carry no zone, so elapsed time is counted between wall-clock readings; a change of
// daylight saving time moves the wait by that hour, as the player's clock does.
QDateTime wall_clock(const QDate& date, const QTime& time) { return QDateTime(date, time, QTimeZone::utc()); }

// Both the bust time and now must pass through here before they are subtracted, because msecsTo
// compares instants and would bring the zone offset back in.
QDateTime wall_clock(const QDateTime& moment) { return wall_clock(moment.date(), moment.time()); }

std::optional<QDateTime> read_bust_time(const std::string& text) {
    const QString qtext = QString::fromStdString(text);
    QDateTime moment = QDateTime::fromString(qtext, Qt::ISODateWithMs);
    if (moment.isValid()) {
        // A text ending in Z or an offset is moved to local time before its zone is dropped;
        // 10:00Z on a machine two hours ahead becomes 12:00, the reading its clock showed.
        if (moment.timeSpec() != Qt::LocalTime) moment = moment.toLocalTime();
        return wall_clock(moment);
    }
    const QDate date = QDate::fromString(qtext, Qt::ISODate);
    if (date.isValid()) return wall_clock(date, QTime(0, 0));
    return std::nullopt;
}

}  // namespace

std::string format_high_stakes_bust_time(const QDateTime& now) {
    return now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toStdString();
}

std::int64_t get_high_stakes_daily_recovery_amount(const HighStakesTuning& tuning, LayerId layer,
                                                   std::optional<bool> is_gold_unlocked,
                                                   const ordered_json& held_progress) {
    // A flag that is passed decides even when it is false; the enabled setting and the held silver
    // record count only when none was given.
    const bool gold_unlocked = is_gold_unlocked.value_or(
        tuning.gold_enabled &&
        values::is_truthy(values::member(values::member(held_progress, "silver"), "chip_unlocked")));
    return gold_unlocked || layer == LayerId::gold ? tuning.gold_recovery_free_amount
                                                   : tuning.silver_daily_recovery_amount;
}

HighStakesRecoveryStatus get_high_stakes_recovery_status(const ordered_json& layer_progress, LayerId layer,
                                                         const ordered_json& held_progress, const QDateTime& now,
                                                         const HighStakesTuning& tuning, const TranslateFields& tr) {
    const std::int64_t balance = stored::whole_at_least_zero(values::member(layer_progress, "balance"));
    const std::string bust_text = stored::text(values::member(layer_progress, "last_busted_at"));
    std::optional<bool> is_gold_unlocked;
    // A missing key leaves the flag empty, so the held record is asked; a key stored as false
    // counts as an answer.
    if (const ordered_json* chip = values::find_member(layer_progress, "chip_unlocked"))
        is_gold_unlocked = values::is_truthy(*chip);
    const std::int64_t amount = get_high_stakes_daily_recovery_amount(tuning, layer, is_gold_unlocked, held_progress);

    HighStakesRecoveryStatus status;
    status.recovery_amount = amount;
    // Credits in the wallet or no bust time both mean no wait; a leftover bust time is still
    // reported, but eligible stays false and remaining_hours stays empty.
    if (balance > 0 || bust_text.empty()) {
        status.display_text = std::to_string(balance);
        if (!bust_text.empty()) status.last_busted_at = bust_text;
        return status;
    }
    status.eligible = true;
    const std::optional<QDateTime> busted = read_bust_time(bust_text);
    // No elapsed time can be counted from an unreadable text, so waiting on it would never end.
    if (!busted) {
        status.should_grant = true;
        status.remaining_hours = 0;
        status.display_text = std::to_string(amount);
        return status;
    }
    const double elapsed = std::max<double>(0.0, static_cast<double>(busted->msecsTo(wall_clock(now))) / 1000.0);
    // Elapsed hours round down, so the hours left round up: after 90 minutes 23 are shown. At
    // 86399 seconds 1 hour is left and nothing is due; at 86400 it is 0 and due, so a pending wait
    // never shows 0.
    const auto elapsed_hours = static_cast<std::int64_t>(elapsed / 3600.0);
    const std::int64_t remaining = std::max<std::int64_t>(0, 24 - elapsed_hours);
    status.should_grant = elapsed >= 86400.0;
    status.remaining_hours = remaining;
    status.last_busted_at = bust_text;
    status.layer_id = layer;
    if (status.should_grant)
        status.display_text = std::to_string(amount);
    else if (tr)
        status.display_text = tr("high_stakes_recovery_in_hours",
                                 {{"amount", std::to_string(amount)}, {"hours", std::to_string(remaining)}});
    else
        status.display_text = "+" + std::to_string(amount) + " cr in " + std::to_string(remaining) + " hours";
    return status;
}

}  // namespace quelvar::modes::high_stakes
