#pragma once
// Whether the game folder holds the Custom Shaders Patch every race needs, which version and
// build it is, and whether it is older than the baseline the rain effects and the telemetry
// need. Three sources: the file version of dwrite.dll (read by our own bounded PE parser), the
// extension's data_manifest.ini and its installed.log. Nothing is cached: each call reads the
// folder afresh. Any thread may call.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quelvar::session {

// Major, minor, patch and fourth part of a file version.
using PeVersion = std::array<std::uint16_t, 4>;

// A build meets the baseline when it is this or more.
inline constexpr std::int64_t MIN_CSP_BUILD = 4053;
// Compared with a PE version's first three parts only; the fourth never counts.
inline constexpr std::array<std::uint16_t, 3> MIN_CSP_PE_VERSION = {0, 3, 0};

// One inspection's answer; never changes after it is made.
struct CspStatus {
    CspStatus(bool installed, std::optional<std::string> version, std::int64_t build, bool is_outdated,
              std::string detection_source, std::optional<PeVersion> pe_version = std::nullopt);
    // No dwrite.dll: not installed, nothing known, and not outdated (callers look at
    // `installed` first).
    static CspStatus missing();

    const bool installed;
    const std::optional<std::string> version;
    const std::int64_t build;  // 0 when none was found or the version veto withholds it
    const bool is_outdated;
    // "missing", "pe_header", "manifest", "installed_log" or "unknown"
    const std::string detection_source;
    const std::optional<PeVersion> pe_version;

    // The version as messages show it: "not_installed", "0.2.4 (build 4053)", "build 4053",
    // the dotted PE version, or "unknown".
    std::string display_version() const;

    bool operator==(const CspStatus&) const = default;
};

// The status of the patch in the game folder `ac_path` (empty: not installed, nothing read).
CspStatus get_csp_status(const std::filesystem::path& ac_path);

// ---------------------------------------------------------------- the readers
// Used by get_csp_status; public for the tests and the fuzz targets. None of them throws.

// A version's parts joined by ".", and as the log writes it: "(0, 3, 0, 1)".
std::string dotted_version(const PeVersion& version);
std::string parenthesised_version(const PeVersion& version);
// Whether the first three parts come before MIN_CSP_PE_VERSION.
bool is_below_min_pe_version(const PeVersion& version);

struct [[nodiscard]] PeVersionReading {
    std::optional<PeVersion> version;
    std::string error;  // why there is none
};
// The file version in the version resource of a PE image held in `image`: DOS header, PE
// header, section table, resource tree (type 16, id 1 else the first name, the first
// language), VS_VERSIONINFO, VS_FIXEDFILEINFO. Every offset is checked against the bytes and
// the tree is walked at its three fixed levels only, so a cut or lying file gives an error,
// never a read past the end or an endless walk.
PeVersionReading read_pe_version(std::string_view image);
// The same for the file at `dll_path` (mapped, not copied); a failure is logged at debug level.
std::optional<PeVersion> _get_pe_file_version(const std::filesystem::path& dll_path);

// A version text and a build number from one of the extension's text files.
struct CspTextReading {
    std::optional<std::string> version;
    std::int64_t build = 0;
    bool operator==(const CspTextReading&) const = default;
};

// The decimal digits of `text` (of any script; other characters dropped) as a number, nothing
// when there are none. A number too large for 64 bits stays at the largest one: it still meets
// the baseline, as it would have.
std::optional<std::int64_t> digits_value(std::string_view text);

// data_manifest.ini's [VERSION] SHADERS_PATCH and SHADERS_PATCH_BUILD: first a strict INI
// reading, and when that fails or finds nothing, a forgiving line-by-line one. `label` names the
// file in log lines.
CspTextReading parse_manifest_text(std::string_view bytes, std::string_view label);
CspTextReading _parse_manifest(const std::filesystem::path& manifest_path);
// installed.log's "version:" and "build:" lines.
CspTextReading parse_installed_log_text(std::string_view bytes);
CspTextReading _parse_installed_log(const std::filesystem::path& log_path);

}  // namespace quelvar::session
