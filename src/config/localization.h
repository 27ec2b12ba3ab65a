#pragma once
// Which of the supported languages the shipped translations actually offer, and the
// translations file read so that a start builds only the languages it shows.
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json_ordered.h"

namespace quelvar::config {

// (code, native name) pairs in the order of SUPPORTED_LOCALES: those with at least one
// non-blank text in the document, and always the default locale.
std::vector<std::pair<std::string, std::string>> get_available_locales(const nlohmann::ordered_json& localization_data);

// The translations file, read and checked whole once; of a sound file only the text is kept and
// each language's table is built when asked for (a start shows one language and the fallback,
// of a dozen). What any answer holds is what the whole parse holds under the same names, and a
// missing or broken file reads as no texts, as Config::load_localization_data reads it. Not for
// use from several threads at once.
class LocalizationFile {
public:
    LocalizationFile() = default;
    // Logs as Config::load_localization_data does when the file is missing or unusable.
    static LocalizationFile read(const std::filesystem::path& path);
    // Begins reading and checking `path` on a thread of its own; the next read of the same path
    // takes that reading (and logs what it would have logged) instead of reading the file again.
    // For the start, whose window waits on its texts while the steps before them run.
    static void read_ahead(const std::filesystem::path& path);

    // The document's members under `codes`, in the document's order. Should none of them be
    // there, the whole document, so that whether the file holds any texts at all reads the same.
    nlohmann::ordered_json languages(std::span<const std::string_view> codes) const;
    // The whole document (built on the first call).
    const nlohmann::ordered_json& whole() const;
    // Whether get_available_locales(whole()) lists `code`, building only that language.
    bool offers(std::string_view code) const;

private:
    // The members under `codes` as the parse builds them; nothing when the document is no object.
    std::optional<nlohmann::ordered_json> members(std::span<const std::string_view> codes) const;

    mutable std::string text_;  // the sound file's text, while the whole document is not built
    // Where the members of that text stand, as its check noted them; nothing when it is no object.
    mutable std::optional<std::vector<values::json_detail::TopMember>> top_members_;
    mutable std::optional<nlohmann::ordered_json> whole_;
    // The fallback language's members as a reading made ahead built them, until first asked for.
    mutable std::optional<nlohmann::ordered_json> fallback_;
    // What offers answered for each language asked about: the settings are checked against the
    // offered languages each time they are read, and the file does not change under it.
    mutable std::map<std::string, bool, std::less<>> offered_;
};

}  // namespace quelvar::config
