#pragma once
// Which language the user's desktop speaks, as a bare two-letter code. On Linux the answer
// comes from the locale environment, in gettext's order of precedence: the LANGUAGE priority
// list, then LC_ALL, LC_MESSAGES and LANG. No window code; nothing here fails.
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quelvar::platform {

// Reads one environment variable; nothing when it is unset.
using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;
// The process environment.
std::optional<std::string> process_env(std::string_view name);

// The user's display languages in priority order, as locale names ("ru_RU", "en_US", "de"):
// each entry of LANGUAGE (colon separated), then the first set one of LC_ALL, LC_MESSAGES and
// LANG. The codeset and modifier ("ru_RU.UTF-8@euro") are left off; "C" and "POSIX" name no
// language and are skipped.
std::vector<std::string> preferred_ui_languages(const EnvLookup& env = &process_env);

// The primary language of a tag or locale name: "ru" for "ru-RU" and "ru_RU", "en" for
// "English_United States"; otherwise the lower-cased part before the first "-" or "_",
// unchecked. Empty for an empty tag.
std::string normalize_language_tag(std::string_view tag);

// The first preferred language whose code is in `available_locales` (any non-empty code when
// none is given), else `default_locale`.
std::string detect_system_locale(const std::optional<std::set<std::string>>& available_locales = std::nullopt,
                                 std::string_view default_locale = "en", const EnvLookup& env = &process_env);
// The same, asking `offered` of each preferred language's code in turn: for a caller that can
// tell one language cheaply but would have to read every one for the whole list.
std::string detect_system_locale(const std::function<bool(const std::string&)>& offered,
                                 std::string_view default_locale, const EnvLookup& env = &process_env);

}  // namespace quelvar::platform
