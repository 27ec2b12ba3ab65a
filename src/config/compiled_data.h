#pragma once
// The scoring and content tables baked into the program, the reference digests of the
// shipped files whose integrity the program checks, and the built-in content rules.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

namespace quelvar::config {

using nlohmann::ordered_json;

enum class CompiledTable { Balance, ContentRules, Achievements, AcademyLessons, TrackLimitsOverrides };

// Which JSON kinds a table may have to be handed out.
struct TableKinds {
    bool object = true;
    bool list = false;
};
TableKinds accepted_kinds(CompiledTable table);

// The table as parsed from `text` when it is of an accepted kind; nothing otherwise.
std::optional<ordered_json> accept_compiled_table(std::string_view text, TableKinds kinds);

// The compiled table, parsed once and shared by every caller; nullptr when it is absent or
// of the wrong kind. The packaged-build test is the caller's (see Config).
const ordered_json* compiled_table(CompiledTable table);
// The bytes the build baked in (empty when the build had no such file).
std::string_view compiled_table_text(CompiledTable table);

// A reference digest as handed out: trimmed and lower-cased; nothing when blank or absent.
std::optional<std::string> normalize_reference(const char* raw);

// Reference digests of the shipped files; nothing where the build has none.
std::pair<std::optional<std::string>, std::optional<std::string>> get_mod_integrity();
std::optional<std::string> get_whitelist_integrity();
std::optional<std::string> get_whitelist_plus_integrity();
std::optional<std::string> get_overlay_localization_integrity();
// Same as get_mod_integrity for any pair of raw values.
std::pair<std::optional<std::string>, std::optional<std::string>> mod_integrity_from(const char* digest,
                                                                                     const char* build_name);

// A new copy of the built-in content rules used when neither the compiled table nor the
// shipped file is usable.
ordered_json get_default_content_rules();

}  // namespace quelvar::config
