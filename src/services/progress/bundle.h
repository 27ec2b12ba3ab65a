#pragma once
// Checking a decoded portable progress bundle and restoring the player's progress files from
// it. Touches no window and no application state; the import command passes every path.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quelvar::progress {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

inline constexpr std::string_view BUNDLE_TYPE = "quelvar_portable_progress";
// The custom content list a bundle may carry, in bytes (2 MiB, exactly that much allowed).
inline constexpr std::size_t MAX_CUSTOM_LIST_BYTES = 2097152;

enum class CustomListRestoreStatus { skipped, invalid, identical, restored, error };
// "skipped", "invalid", "identical", "restored", "error".
std::string_view to_word(CustomListRestoreStatus status);

using ProfileNormalizer = std::function<ordered_json(const ordered_json&)>;

// Whether the bundle has the shape a restore needs: the type word, object profile, career and
// leaderboard, trusted channels absent/null/object, and a custom list that is absent/null or
// {version: 1, csv_b64: text}. Version fields and further keys are not looked at.
bool is_valid_portable_progress_bundle(const ordered_json& bundle);

// The checks a custom content list must pass to travel in a bundle: 1 to 2 MiB of UTF-8
// (one leading byte-order mark allowed), a header row naming "Type" and "ID", and a row with
// content after it. Nothing when usable, else the reason, worded for the player
// ("custom_whitelist.csv has no headers", ...).
std::optional<std::string> check_custom_list_bytes(std::string_view bytes);

// Base64 as the bundle's `csv_b64` is read: characters outside the alphabet (line breaks,
// blanks) are skipped and reading stops at complete padding; a wrong length or missing
// padding gives nothing.
std::optional<std::string> decode_base64_skipping_foreign(std::string_view text);

// What a restore answers: whether the progress files were replaced, else the system's words
// for what failed; and what became of the custom content list. A restore that failed before
// its commit wrote nothing, and its list is "skipped".
struct [[nodiscard]] BundleRestore {
    bool ok = false;
    std::string error;  // the system's words when not ok
    CustomListRestoreStatus custom_list = CustomListRestoreStatus::skipped;
    bool settings_replaced = false;  // the settings change went in with the progress files
    explicit operator bool() const { return ok; }
};

// The application settings an import changes with the custom list (its mode): they go in with the
// progress files, so that a kill never leaves the new list under the old mode or the other way round.
struct SettingsChange {
    fs::path path;  // empty: the import leaves the settings alone
    // Called once before the commit with what became of the list (a restored list waits at
    // `staged_list`, else that path is empty): the bytes the settings file is to hold, or nothing
    // when it stays as it is. What it throws ends the import before any file is replaced.
    std::function<std::optional<std::string>(CustomListRestoreStatus status, const fs::path& staged_list)> settings_for;
};

// Writes the bundle's parts over the progress files. Every target is staged as "<path>.tmp"
// first, and the staged files only go in once all of them were written, together: a journal
// beside the local profile names them before the first rename, so that after a kill at any
// instant the next start (finish_interrupted_import) finds every old file or every new one. A
// failure while staging removes the staged files, leaves every old file whole and answers not ok
// with the failure's words (an error of `normalize_local_profile` propagates as it is); a
// refused rename puts every file already renamed back. The custom list never fails the restore:
// an unusable list is "invalid", a failed comparison, write or rename is "error" and logged, and
// in both cases its current file stays. The roaming shadow goes in with the career; its failure
// is ignored. Empty paths for the grants, the shadow or the custom list skip that part. The
// settings change goes in right after the list, and stays out when the list's rename fails.
BundleRestore import_portable_progress_bundle(const ordered_json& bundle, const fs::path& local_profile_path,
                                              const fs::path& progress_path, const fs::path& leaderboard_path,
                                              const fs::path& trusted_channels_path,
                                              const ProfileNormalizer& normalize_local_profile,
                                              const ordered_json& default_leaderboard_data,
                                              const fs::path& local_grants_path, const fs::path& roaming_shadow_path,
                                              const fs::path& custom_whitelist_path,
                                              const SettingsChange& settings = {});

}  // namespace quelvar::progress
