#pragma once
// Access to the game's folder without regard to letter case: mods made on Windows write
// "UI/", "Data/" or "ACS.EXE", and must be found here as they are there.
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quelvar::platform {

// The entry of `folder` whose name equals `name` without regard to case (an exact match
// wins); nothing when there is none or the folder cannot be read.
std::optional<std::filesystem::path> find_child(const std::filesystem::path& folder, std::string_view name);

// The existing path below `root` named by `components`, each one looked up with find_child
// (so "UI/Data/Surfaces.ini" answers for ui/data/surfaces.ini). Nothing when a component is
// missing or is not a plain entry name: an id such as "../x" never leaves `root`. `root`
// itself is taken as given. No components give `root` when it exists.
std::optional<std::filesystem::path> resolve_path(const std::filesystem::path& root,
                                                  std::initializer_list<std::string_view> components);
// The same for components known only at run time.
std::optional<std::filesystem::path> resolve_path(const std::filesystem::path& root,
                                                  std::span<const std::string> components);

// One listing of a folder that answers several lookups in it, as find_child would at the
// moment of listing, without reading the folder again for each name. Checks that ask a
// folder for its ui, data and model entries in turn use it.
class FolderListing {
public:
    // Empty, and not ok(), when the folder cannot be listed.
    explicit FolderListing(const std::filesystem::path& folder);

    bool ok() const { return ok_; }
    const std::vector<std::filesystem::directory_entry>& entries() const { return entries_; }
    // The entry named `name` without regard to case, an exact match winning.
    const std::filesystem::directory_entry* find(std::string_view name) const;
    // Whether some entry's name ends in `suffix`, compared without regard to case.
    bool has_suffix(std::string_view suffix) const;

private:
    std::vector<std::filesystem::directory_entry> entries_;
    bool ok_ = false;
};

// Entry tests that never throw, using what the listing already knows where it can.
bool is_regular_file(const std::filesystem::directory_entry* entry);
bool is_directory(const std::filesystem::directory_entry* entry);

// Existence tests that never throw: a path that cannot be looked at counts as absent.
bool path_exists(const std::filesystem::path& path);
bool is_directory(const std::filesystem::path& path);
bool is_regular_file(const std::filesystem::path& path);

// True when `name` may be joined to a folder as one plain entry name: not empty, no
// separator, not "." or "..", no drive or root, no NUL. Ids that come from lists, codes
// or settings go through this before they reach a path.
bool is_plain_component(std::string_view name);

}  // namespace quelvar::platform
