/*
 * Hashes the whitelist files, compares them with reference digests and turns the result into a
 * gate verdict. refresh_whitelist_integrity fills an IntegrityState from its inputs, and
 * decide_list_gate later reads that state without touching the disk, so the verdict is only as
 * fresh as the last refresh. Digest failures are logged and become an empty hash or a false flag.
 */
#include "services/whitelist/integrity.h"

#include <exception>

#include <openssl/crypto.h>

#include "config/config.h"
#include "core/log/logger.h"
#include "core/values.h"
#include "services/content/targets.h"

namespace quelvar::whitelist {

namespace {

void log_error(const std::string& message) {
    try {
        logging::logger()->error("{}", message);
    } catch (...) {
        // A log that cannot be written must not turn a digest check into a failure.
    }
}

// A file against its reference; a file that is missing or unreadable has an empty digest.
bool check_file(const std::filesystem::path& path, const std::string& reference, std::string_view label) {
    std::string actual;
    try {
        const content::DigestResult digest = content::calculate_file_sha256(path);
        if (digest.ok()) actual = values::trim_lower(digest.digest);
    } catch (const std::exception&) {
        actual.clear();
    }
    // The empty test comes first because a file that could not be hashed would otherwise equal an
    // empty reference. Only the actual digest is lower-cased here, so the reference must arrive in
    // lower case.
    const bool ok = !actual.empty() && digests_equal(actual, reference);
    if (!ok) log_error(std::string(label) + " integrity mismatch: expected=" + reference + " | actual=" + actual);
    return ok;
}

}  // namespace

bool digests_equal(std::string_view a, std::string_view b) {
    // CRYPTO_memcmp reads the same number of bytes from both sides, so unequal lengths have to be
    // ruled out first.
    if (a.size() != b.size()) return false;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string calculate_whitelist_hash(const std::vector<std::filesystem::path>& active_paths) {
    try {
        // A single path gives that file's plain digest; two or more, and also none, go to the
        // composite.
        const content::DigestResult digest = active_paths.size() == 1
                                                 ? content::calculate_file_sha256(active_paths.front())
                                                 : content::calculate_composite_sha256(active_paths);
        if (!digest.ok()) {
            log_error("Failed to calculate WHITELIST sha256: " + digest.error);
            return {};
        }
        return digest.digest;
    } catch (const std::exception& error) {
        log_error(std::string("Failed to calculate WHITELIST sha256: ") + error.what());
        return {};
    }
}

IntegrityState refresh_whitelist_integrity(const IntegrityInputs& in) {
    IntegrityState state;
    state.actual_whitelist_hash = calculate_whitelist_hash(in.active_paths);
    // The flags start as true, so a run that is not packaged returns here with both still set, yet
    // with the active hash filled in.
    if (!in.packaged || !in.whitelist_reference) return state;
    state.whitelist_integrity_ok = check_file(in.whitelist_path, *in.whitelist_reference, "WHITELIST");
    if (in.whitelist_plus_reference)
        state.whitelist_plus_integrity_ok =
            check_file(in.whitelist_plus_path, *in.whitelist_plus_reference, "WHITELIST_PLUS");
    return state;
}

ListGate decide_list_gate(std::string_view active_mode, std::string_view list_mode, bool custom_pool_valid,
                          const IntegrityState& state) {
    if (config::is_custom_whitelist(list_mode) && active_mode != "academy")
        return custom_pool_valid ? ListGate::Pass : ListGate::RefuseCustomMissing;
    bool ok = state.whitelist_integrity_ok;
    // The delta counts only outside the academy: with a bad delta and a good main list, "academy"
    // passes while another mode on the default-plus list is refused.
    if (active_mode != "academy" && config::is_default_plus_whitelist(list_mode))
        ok = ok && state.whitelist_plus_integrity_ok;
    return ok ? ListGate::Pass : ListGate::RefuseIntegrity;
}

}  // namespace quelvar::whitelist
