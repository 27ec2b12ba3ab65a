#pragma once
// The tournament spin's own rules, apart from the hub: which state refuses a spin, which slots a
// joker spin keeps and which it reveals, what the run has raced already, and what the locks cost.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace quelvar::selection {

using ordered_json = nlohmann::ordered_json;

// What the silent gates of a spin read; everything else the spin asks the hub.
struct SpinGateState {
    bool tournament_started = false;
    bool car_list_empty = true;
    bool awaiting_race_result = false;
    std::string spin_mode;
    bool spin_animation_active = false;
    std::int64_t remaining_spins = 0;
};

enum class SpinGate {
    open,
    not_now,        // not started, no cars, a result awaited, no spin mode, or a reveal running
    no_spins_left,  // refused before the required-content scan is even asked for
};

SpinGate check_spin_gates(const SpinGateState& state);

// The spin's own copy of the locks: the joker locks in the spin mode "joker", none otherwise.
// Entries that are not texts are dropped.
std::vector<std::string> spin_locks(std::string_view spin_mode, const ordered_json& joker_locked_slots);

// A spin that keeps this many slots has nothing left to draw.
inline constexpr std::size_t MAX_SPIN_LOCKS = 4;

// The preview slots a spin reveals, in reveal order: every slot whose selection key is not locked.
std::vector<std::string> pending_reveal_slots(const std::vector<std::string>& locks);

// The tracks and cars a spin avoids.
struct SpinExclusions {
    std::vector<std::string> track_ids;
    std::vector<std::string> car_ids;
    bool operator==(const SpinExclusions&) const = default;
};
// A co-op organizer avoids the stages the session has set already; anyone else the stages raced
// in this run (entries that are not records and empty ids skipped, repeats kept).
SpinExclusions spin_exclusions(bool coop_organizer, const ordered_json& coop_progress,
                               const ordered_json& stage_results);

// Locks not paid for yet, and the charges still free to lock with.
// Whether a joker list (of selection keys) holds `key`; anything but a list holds nothing.
bool joker_list_holds(const ordered_json& list, std::string_view key);

std::int64_t pending_joker_lock_count(const ordered_json& joker_locked_slots,
                                      const ordered_json& joker_committed_slots);
std::int64_t joker_available_count(std::int64_t joker_remaining, std::int64_t pending_count);

// The end of a spin pays every lock it kept that was not paid before, once.
struct JokerPayment {
    std::int64_t joker_remaining = 0;
    ordered_json joker_committed_slots = ordered_json::array();
    bool paid = false;
};
JokerPayment pay_joker_locks(std::string_view spin_mode, std::int64_t joker_remaining,
                             const ordered_json& joker_locked_slots, const ordered_json& joker_committed_slots);

// The selection key of a preview slot ("Time" is "sun"); nothing for any other name.
std::optional<std::string> preview_slot_key(std::string_view slot_name);

// The text a revealed slot shows: the start time, or the drawn row's name; the slot's own name
// when there is nothing to show.
std::string reveal_result_text(std::string_view slot_name, const ordered_json& selection);

// The names a spinning slot flickers through: every minute of the day for "Time", the named
// rows of the loaded list (in list order, repeats kept) for the others, nothing for other names.
std::vector<std::string> slot_animation_names(std::string_view slot_name, const ordered_json& pool);

// A slot still spins while its frames have not filled its duration.
inline bool slot_still_spinning(std::int64_t frame_index, std::int64_t step_ms, std::int64_t duration_ms) {
    return frame_index * step_ms < duration_ms;
}

}  // namespace quelvar::selection
