/*
 * Compares the SHA-256 of the overlay's scripts with the digests carried by the build.
 * mod_integrity_inputs gathers the settings, _mod_file_path picks the main script, and
 * check_mod_integrity hashes it and moves on to the localization script only after a match.
 * check_script turns each file into one outcome and at most one log line, and verdict reduces that
 * to the two flags callers see.
 */
#include "services/results/mod_integrity.h"

#include <exception>
#include <system_error>

#include "config/compiled_data.h"
#include "config/config.h"
#include "core/values.h"
#include "services/content/targets.h"
#include "services/progress/crypto.h"

namespace quelvar::results {

namespace {

void write_integrity_log(const IntegrityLog& log, const std::string& line) {
    if (!log) return;
    try {
        log(line);
    } catch (...) {
        // A log that cannot be written must not change the verdict.
    }
}

// An error while looking counts as not there, so the search in _mod_file_path moves on to its next
// candidate without throwing.
bool path_exists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

// ReadFailed and Mismatch differ only in their log line; verdict gives callers the same answer for
// both.
enum class Outcome { Match, Missing, ReadFailed, Mismatch };

struct ScriptLabels {
    const char* missing;      // followed by the path and ")"
    const char* read_failed;  // followed by the error text
    const char* mismatch;     // followed by the path and the two digests
};

constexpr ScriptLabels kMainLabels{"Mod integrity failed: file missing (",
                                   "Mod hash read failed: ", "Mod integrity failed: hash mismatch on "};
constexpr ScriptLabels kLocalizationLabels{
    "Overlay localization integrity failed: file missing (",
    "Overlay localization hash read failed: ", "Overlay localization integrity failed: hash mismatch on "};

Outcome check_script(const std::filesystem::path& path, const std::string& reference, const ScriptLabels& labels,
                     const IntegrityLog& log) {
    content::DigestResult digest;
    try {
        digest = content::calculate_file_sha256(path);
    } catch (const std::exception& error) {
        write_integrity_log(log, std::string(labels.read_failed) + error.what());
        return Outcome::ReadFailed;
    }
    // Failures arrive in two ways, as an exception or as an error in the result. Both must be
    // handled before the empty digest below, which means a missing file only when no error was
    // reported.
    if (!digest.ok()) {
        write_integrity_log(log, labels.read_failed + digest.error);
        return Outcome::ReadFailed;
    }
    if (digest.digest.empty()) {
        write_integrity_log(log, labels.missing + path.string() + ")");
        return Outcome::Missing;
    }
    // Only the computed digest is lowered, "AB12" becoming "ab12"; the reference is compared as
    // given and so must already be lower-case.
    const std::string actual = values::to_lower(digest.digest);
    if (!progress::constant_time_equal(actual, reference)) {
        write_integrity_log(log, labels.mismatch + path.string() + " (actual=" + actual + ", ref=" + reference + ")");
        return Outcome::Mismatch;
    }
    return Outcome::Match;
}

ModIntegrity verdict(Outcome outcome) {
    switch (outcome) {
        case Outcome::Match: return {true, false};
        case Outcome::Missing: return {false, true};
        default: return {false, false};
    }
}

}  // namespace

// Copies out everything the check needs, so check_mod_integrity itself reads no configuration.
ModIntegrityInputs mod_integrity_inputs(const config::Config& config) {
    ModIntegrityInputs in;
    in.is_frozen_build = config.IS_FROZEN_BUILD;
    in.mod_dir = config.MOD_DIR;
    const auto [reference, build_name] = config::get_mod_integrity();
    in.mod_reference = reference;
    in.mod_build_name = build_name;
    in.localization_reference = config::get_overlay_localization_integrity();
    return in;
}

// Existence alone decides, not the digest: when the first candidate exists but does not match, the
// others are not tried.
std::filesystem::path _mod_file_path(const ModIntegrityInputs& in) {
    const std::filesystem::path main_script = in.mod_dir / MOD_MAIN_SCRIPT;
    if (path_exists(main_script)) return main_script;
    const std::filesystem::path test_script = in.mod_dir / MOD_TEST_SCRIPT;
    if (path_exists(test_script)) return test_script;
    if (in.mod_build_name && !in.mod_build_name->empty()) {
        const std::filesystem::path named = in.mod_dir / (*in.mod_build_name + ".lua");
        if (path_exists(named)) return named;
    }
    // With no candidate found, the default path is still returned so that the check reports it as
    // missing and names it in the log.
    return main_script;
}

ModIntegrity check_mod_integrity(const ModIntegrityInputs& in, const IntegrityLog& log) {
    // Without a main reference nothing is hashed, not even a localization script that has a
    // reference of its own.
    if (!in.is_frozen_build || !in.mod_reference || in.mod_reference->empty()) return {true, false};
    const Outcome main = check_script(_mod_file_path(in), *in.mod_reference, kMainLabels, log);
    // A failed main script settles the verdict, so one call logs at most one failure.
    if (main != Outcome::Match) return verdict(main);
    if (!in.localization_reference || in.localization_reference->empty()) return {true, false};
    return verdict(
        check_script(in.mod_dir / MOD_LOCALIZATION_SCRIPT, *in.localization_reference, kLocalizationLabels, log));
}

}  // namespace quelvar::results
