#pragma once
// Which of the supported languages the shipped translations actually offer.
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace quelvar::config {

// (code, native name) pairs in the order of SUPPORTED_LOCALES: those with at least one
// non-blank text in the document, and always the default locale.
std::vector<std::pair<std::string, std::string>> get_available_locales(const nlohmann::ordered_json& localization_data);

}  // namespace quelvar::config
