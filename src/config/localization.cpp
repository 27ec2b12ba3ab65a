#include "config/localization.h"

#include <set>
#include <system_error>

#include "config/config.h"
#include "core/log/logger.h"
#include "core/values.h"

namespace quelvar::config {
namespace {

// Both documents are read on every call; a missing or unusable file is an empty table, so
// the program still starts (texts then show their keys).
ordered_json load_document(const fs::path& path, const char* what) {
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        logging::logger()->warn("The {} file {} is missing; continuing without it", what, path.string());
        return ordered_json::object();
    }
    auto document = values::read_json_file(path, values::Bom::Reject);
    if (!document) {
        logging::logger()->warn(
            "The {} file {} cannot be read (unreadable, not JSON, or starting with a byte-order mark); "
            "continuing without it",
            what, path.string());
        return ordered_json::object();
    }
    return *document;
}

}  // namespace

ordered_json Config::load_localization_data() const { return load_document(get_localization_path(), "localization"); }

ordered_json Config::load_gacha_comments_data() const { return load_document(get_gacha_comments_path(), "commentary"); }

std::vector<std::pair<std::string, std::string>> get_available_locales(const ordered_json& localization_data) {
    std::set<std::string> available;
    if (localization_data.is_object()) {
        for (const auto& [code, texts] : localization_data.items()) {
            if (!texts.is_object()) continue;
            for (const auto& text : texts) {
                if (!values::trim(values::to_text(text)).empty()) {
                    available.insert(code);
                    break;
                }
            }
        }
    }
    available.insert(std::string(DEFAULT_LOCALE));
    std::vector<std::pair<std::string, std::string>> result;
    for (const auto& [code, name] : SUPPORTED_LOCALES) {
        if (available.count(std::string(code))) result.emplace_back(code, name);
    }
    return result;
}

}  // namespace quelvar::config
