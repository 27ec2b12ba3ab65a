#pragma once
// Access to the game's folder without regard to letter case: mods made on Windows write
// "UI/", "Data/" or "ACS.EXE", and must be found here as they are there.
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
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

// The entry of one folder's listing whose name equals `name` without regard to case, an exact
// match winning, as find_child would pick it: a caller that lists a folder anyway looks names up
// in that listing rather than reading the folder again.
const std::filesystem::directory_entry* find_entry(const std::vector<std::filesystem::directory_entry>& entries,
                                                   std::string_view name);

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

// A game folder held open and listed once, for checks that ask thousands of folders for a
// handful of entries each: lookups go to the listing (names matched as find_child matches
// them), an entry's type comes from the listing unless it is a link, and paths below the
// folder are looked at relative to it, so no path is walked or stat'ed twice. Not for use
// from two threads at once.
class OpenFolder {
public:
    enum class Kind { Absent, File, Folder, Other };

    struct Entry {
        std::string name;
        mutable Kind kind = Kind::Absent;
        mutable bool kind_known = false;  // false for links and unknown types until asked
    };

    OpenFolder() = default;
    // Not open(), and empty, when `path` is no folder that can be opened; empty and not
    // listed() when it opens but cannot be read.
    explicit OpenFolder(const std::filesystem::path& path);
    OpenFolder(OpenFolder&& other) noexcept;
    OpenFolder& operator=(OpenFolder&& other) noexcept;
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;
    ~OpenFolder();

    bool is_open() const { return fd_ >= 0; }
    bool listed() const { return listed_; }
    std::filesystem::path path() const { return path_; }
    const std::vector<Entry>& entries() const { return entries_; }

    // Gives the handle back but keeps the listing; later lookups go by path. A scan keeps
    // only the folders it is working in open.
    void close();

    // The child folder `name` (one plain name, as the listing spells it), opened and listed.
    OpenFolder open_child(std::string_view name) const;
    // The entry named `name` without regard to case, an exact match winning.
    const Entry* find(std::string_view name) const;
    // Whether some entry's name ends in `suffix`, compared without regard to case.
    bool has_suffix(std::string_view suffix) const;
    // What the entry is, links followed; Absent for no entry or a dangling link.
    Kind kind(const Entry* entry) const;
    // What `relative` (names joined by "/") below the folder is, links followed.
    Kind kind_at(const std::string& relative) const;

    struct FileRead {
        Kind kind = Kind::Absent;
        std::optional<std::string> bytes;  // the whole file when it is one and it could be read
    };
    // kind_at and a read of the file in one open: a scan that reads what it finds asks once.
    // A FIFO or a device there is opened without waiting and never read.
    FileRead read_file_at(const std::string& relative) const;

private:
    void read_entries();
    Kind stat_kind(const std::string& relative) const;

    int fd_ = -1;
    bool listed_ = false;
    std::string path_;  // as opened, children joined to it
    std::vector<Entry> entries_;
    // Built on the first lookup in a long listing (a cars folder holds thousands), so that a
    // scan stays linear in the number of rows; the exact names are the listing's own (the
    // entries never change once listed), and the folded ones are made only once a name is
    // not found as written.
    mutable std::unordered_map<std::string_view, std::size_t> exact_index_;
    mutable std::unordered_map<std::string, std::size_t> folded_index_;
    mutable bool indexed_ = false;
    mutable bool folded_indexed_ = false;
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
