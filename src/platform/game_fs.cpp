#include "platform/game_fs.h"

#include <system_error>

#include "core/values.h"

namespace quelvar::platform {

namespace {

bool is_ascii(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Folder listings are long (thousands of cars) and almost every name is ASCII: compare those
// without a round trip through Unicode case mapping. A non-ASCII name may still lower-case
// into ASCII (the Kelvin sign into "k"), so it takes the full path.
bool same_name_ignoring_case(std::string_view entry, const std::string& wanted_lower, bool wanted_ascii) {
    if (wanted_ascii && is_ascii(entry)) {
        if (entry.size() != wanted_lower.size()) return false;
        for (std::size_t i = 0; i < entry.size(); ++i) {
            if (ascii_lower(entry[i]) != wanted_lower[i]) return false;
        }
        return true;
    }
    return values::to_lower(entry) == wanted_lower;
}

}  // namespace

std::optional<std::filesystem::path> find_child(const std::filesystem::path& folder, std::string_view name) {
    if (folder.empty() || !is_plain_component(name)) return std::nullopt;
    std::error_code ec;
    auto exact = folder / std::filesystem::path(std::string(name));
    if (std::filesystem::exists(std::filesystem::symlink_status(exact, ec))) return exact;
    const std::string wanted = values::to_lower(name);
    const bool wanted_ascii = is_ascii(name);
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) return std::nullopt;
    for (const std::filesystem::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) return std::nullopt;
        if (same_name_ignoring_case(it->path().filename().string(), wanted, wanted_ascii)) return it->path();
    }
    return std::nullopt;
}

namespace {

template <typename Components>
std::optional<std::filesystem::path> resolve_components(const std::filesystem::path& root,
                                                        const Components& components) {
    if (root.empty()) return std::nullopt;
    std::filesystem::path current = root;
    for (const auto& component : components) {
        auto child = find_child(current, component);
        if (!child) return std::nullopt;
        current = std::move(*child);
    }
    if (std::empty(components) && !path_exists(current)) return std::nullopt;
    return current;
}

}  // namespace

std::optional<std::filesystem::path> resolve_path(const std::filesystem::path& root,
                                                  std::initializer_list<std::string_view> components) {
    return resolve_components(root, components);
}

std::optional<std::filesystem::path> resolve_path(const std::filesystem::path& root,
                                                  std::span<const std::string> components) {
    return resolve_components(root, components);
}

FolderListing::FolderListing(const std::filesystem::path& folder) {
    if (folder.empty()) return;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) return;
    for (const std::filesystem::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) {
            entries_.clear();
            return;
        }
        entries_.push_back(*it);
    }
    ok_ = true;
}

const std::filesystem::directory_entry* FolderListing::find(std::string_view name) const {
    if (!is_plain_component(name)) return nullptr;
    for (const auto& entry : entries_) {
        if (entry.path().filename().string() == name) return &entry;
    }
    const std::string wanted = values::to_lower(name);
    const bool wanted_ascii = is_ascii(name);
    for (const auto& entry : entries_) {
        if (same_name_ignoring_case(entry.path().filename().string(), wanted, wanted_ascii)) return &entry;
    }
    return nullptr;
}

bool FolderListing::has_suffix(std::string_view suffix) const {
    const std::string wanted = values::to_lower(suffix);
    const bool wanted_ascii = is_ascii(suffix);
    for (const auto& entry : entries_) {
        const std::string name = entry.path().filename().string();
        if (name.size() >= suffix.size() &&
            same_name_ignoring_case(std::string_view(name).substr(name.size() - suffix.size()), wanted, wanted_ascii)) {
            return true;
        }
    }
    return false;
}

bool is_regular_file(const std::filesystem::directory_entry* entry) {
    std::error_code ec;
    return entry != nullptr && entry->is_regular_file(ec);
}

bool is_directory(const std::filesystem::directory_entry* entry) {
    std::error_code ec;
    return entry != nullptr && entry->is_directory(ec);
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
