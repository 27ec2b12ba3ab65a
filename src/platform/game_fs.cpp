#include "platform/game_fs.h"

#include <system_error>

#include "core/values.h"

namespace quelvar::platform {

std::optional<std::filesystem::path> find_child(const std::filesystem::path& folder, std::string_view name) {
    if (folder.empty() || !is_plain_component(name)) return std::nullopt;
    std::error_code ec;
    auto exact = folder / std::filesystem::path(std::string(name));
    if (std::filesystem::exists(std::filesystem::symlink_status(exact, ec))) return exact;
    const std::string wanted = values::to_lower(name);
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) return std::nullopt;
    for (const std::filesystem::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) return std::nullopt;
        if (values::to_lower(it->path().filename().string()) == wanted) return it->path();
    }
    return std::nullopt;
}

bool path_exists(const std::filesystem::path& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::exists(path, ec);
}

bool is_directory(const std::filesystem::path& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_directory(path, ec);
}

bool is_regular_file(const std::filesystem::path& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

bool is_plain_component(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (const char c : name) {
        if (c == '/' || c == '\\' || c == ':' || c == '\0') return false;
    }
    return true;
}

}  // namespace quelvar::platform
