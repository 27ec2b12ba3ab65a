#pragma once
// Proving the shipped list and its delta untouched, and deciding whether a main-menu mode may
// go on with the active list. Pure over a small input record, so one test build covers
// packaged and development runs alike.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quelvar::whitelist {

struct IntegrityInputs {
    bool packaged = false;
    std::optional<std::string> whitelist_reference;  // trimmed, lower-cased; nothing in a checkout
    std::optional<std::string> whitelist_plus_reference;
    std::filesystem::path whitelist_path;
    std::filesystem::path whitelist_plus_path;
    std::vector<std::filesystem::path> active_paths;  // the files that make up the active list
};

struct IntegrityState {
    std::string actual_whitelist_hash;
    bool whitelist_integrity_ok = true;
    bool whitelist_plus_integrity_ok = true;
};

// The active list's digest: one file's digest, or the composite of several; empty when it
// cannot be computed (the failure is logged).
std::string calculate_whitelist_hash(const std::vector<std::filesystem::path>& active_paths);

// Hashes the files anew and logs each mismatch; never throws.
IntegrityState refresh_whitelist_integrity(const IntegrityInputs& in);

// Equal texts, compared in time independent of where they differ.
bool digests_equal(std::string_view a, std::string_view b);

enum class ListGate { Pass, RefuseCustomMissing, RefuseIntegrity };

// The gate's verdict for an active (normalised) list-dependent mode. `custom_pool_valid` is
// only consulted when the custom list is active for a mode other than the academy.
ListGate decide_list_gate(std::string_view active_mode, std::string_view list_mode, bool custom_pool_valid,
                          const IntegrityState& state);

}  // namespace quelvar::whitelist
