/*
 * Finds files and folders by name without regard to letter case, preferring the exact spelling,
 * and reports what kind of thing they are. The path-based functions look at the disk on each call,
 * while FolderListing and OpenFolder read a folder once and answer name lookups from that copy.
 * OpenFolder also keeps the folder's descriptor, so that children are opened, inspected and read
 * relative to it, with the stored path as the fallback when there is no descriptor. Lookups by
 * name first pass is_plain_component, and failures come back as empty or absent answers, not as
 * exceptions from the file system calls.
 */
#include "platform/game_fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <system_error>
#include <utility>

#include "core/regular_file.h"
#include "core/values.h"

namespace quelvar::platform {

namespace {

// The cast matters: where char is signed, bytes from 0x80 up are negative and would pass the
// comparison.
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
    // wanted_lower must already be lower-cased, and wanted_ascii must describe the name before
    // that. A wanted Kelvin sign lowers to "k", yet has to take the full path below. Between two
    // ASCII names lower-casing keeps the length, so differing sizes settle it at once.
    if (wanted_ascii && is_ascii(entry)) {
        if (entry.size() != wanted_lower.size()) return false;
        for (std::size_t i = 0; i < entry.size(); ++i) {
            if (ascii_lower(entry[i]) != wanted_lower[i]) return false;
        }
        return true;
    }
    return values::to_lower(entry) == wanted_lower;
}

// The key under which same_name_ignoring_case finds a name: two names match exactly when
// their keys are equal.
std::string folded_name(std::string_view name) {
    // Both branches must agree on ASCII results, because their keys meet in one index: "K" gives
    // "k" by the short way, the Kelvin sign gives "k" by the long one.
    if (!is_ascii(name)) return values::to_lower(name);
    std::string out(name);
    for (char& c : out) c = ascii_lower(c);
    return out;
}

using Kind = OpenFolder::Kind;

Kind kind_of_mode(mode_t mode) {
    if (S_ISREG(mode)) return Kind::File;
    if (S_ISDIR(mode)) return Kind::Folder;
    return Kind::Other;
}

// Short folders are searched in place: an index costs more than it saves there.
constexpr std::size_t kIndexedListing = 32;

}  // namespace

// Tries the exact spelling first, which spares listing the folder in the common case. If only
// other spellings exist, the first one the directory yields wins, and that order is not sorted.
std::optional<std::filesystem::path> find_child(const std::filesystem::path& folder, std::string_view name) {
    if (folder.empty() || !is_plain_component(name)) return std::nullopt;
    std::error_code ec;
    auto exact = folder / std::filesystem::path(std::string(name));
    // symlink_status looks at the link itself, so a link that leads nowhere still counts as found
    // here, though path_exists would deny it.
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

// Each step continues from the spelling found on disk, so "content" then "cars" may end in
// "Content/Cars". One component without a match ends the whole search.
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
    // With no components the loop has checked nothing, so the root itself must be looked up.
    // Otherwise find_child has already found each step.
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

// ok_ is set at the very end: an empty path or a folder that cannot be opened returns before that,
// which sets it apart from a folder that is merely empty.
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

// Two passes, so an exact spelling beats a variant listed earlier: among "Cars" and "cars", a
// search for "cars" gives the second. The result points into the vector and lasts only as long as
// its elements stay in place.
const std::filesystem::directory_entry* find_entry(const std::vector<std::filesystem::directory_entry>& entries,
                                                   std::string_view name) {
    if (!is_plain_component(name)) return nullptr;
    for (const auto& entry : entries) {
        if (entry.path().filename().string() == name) return &entry;
    }
    const std::string wanted = values::to_lower(name);
    const bool wanted_ascii = is_ascii(name);
    for (const auto& entry : entries) {
        if (same_name_ignoring_case(entry.path().filename().string(), wanted, wanted_ascii)) return &entry;
    }
    return nullptr;
}

const std::filesystem::directory_entry* FolderListing::find(std::string_view name) const {
    return find_entry(entries_, name);
}

bool FolderListing::has_suffix(std::string_view suffix) const {
    const std::string wanted = values::to_lower(suffix);
    const bool wanted_ascii = is_ascii(suffix);
    for (const auto& entry : entries_) {
        const std::string name = entry.path().filename().string();
        // The size test comes first because the subtraction is unsigned and would wrap for a name
        // shorter than the suffix. "Body.TXT" against ".txt" compares the part from 8 - 4 = 4 on,
        // ".TXT".
        if (name.size() >= suffix.size() &&
            same_name_ignoring_case(std::string_view(name).substr(name.size() - suffix.size()), wanted, wanted_ascii)) {
            return true;
        }
    }
    return false;
}

// The path is kept even when opening fails, so that later calls can still go by path. O_DIRECTORY
// refuses anything but a folder, and O_CLOEXEC keeps the descriptor out of programs we start.
OpenFolder::OpenFolder(const std::filesystem::path& path) : path_(path.string()) {
    if (path.empty()) return;
    fd_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    read_entries();
}

// The source is left with -1, so its destructor does not close the descriptor that now belongs to
// this object.
OpenFolder::OpenFolder(OpenFolder&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      listed_(other.listed_),
      path_(std::move(other.path_)),
      entries_(std::move(other.entries_)),
      exact_index_(std::move(other.exact_index_)),
      folded_index_(std::move(other.folded_index_)),
      indexed_(other.indexed_),
      folded_indexed_(other.folded_indexed_) {}

OpenFolder& OpenFolder::operator=(OpenFolder&& other) noexcept {
    // Without this test, assigning an object to itself would close its descriptor and then take
    // over the -1 left behind. The old descriptor is closed first, or it would leak.
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
        listed_ = other.listed_;
        path_ = std::move(other.path_);
        entries_ = std::move(other.entries_);
        exact_index_ = std::move(other.exact_index_);
        folded_index_ = std::move(other.folded_index_);
        indexed_ = other.indexed_;
        folded_indexed_ = other.folded_indexed_;
    }
    return *this;
}

OpenFolder::~OpenFolder() { close(); }

void OpenFolder::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

// Read straight from the handle: opendir would add a status call on every folder.
void OpenFolder::read_entries() {
    if (fd_ < 0) return;
    // Records are read in place through a dirent64 pointer, so the buffer needs that type's
    // alignment.
    alignas(struct dirent64) std::array<char, 16384> buffer;  // filled by the kernel: not cleared first
    for (;;) {
        const ssize_t got = ::getdents64(fd_, buffer.data(), buffer.size());
        // A listing that breaks off is dropped whole, and listed_ is not set, so a part is not
        // taken for the full folder.
        if (got < 0) {
            entries_.clear();
            return;
        }
        if (got == 0) break;
        for (ssize_t at = 0; at < got;) {
            const auto* record = reinterpret_cast<const struct dirent64*>(buffer.data() + at);
            // Records vary in length. The step is taken before the skip of "." and "..", since the
            // continue would otherwise meet the same record forever.
            at += record->d_reclen;
            const std::string_view name(record->d_name);
            if (name == "." || name == "..") continue;
            Entry entry{std::string(name)};
            // A link's own type says nothing about its target, and some file systems give no type
            // at all. Both are left for kind() to look up when asked.
            entry.kind_known = record->d_type != DT_LNK && record->d_type != DT_UNKNOWN;
            if (entry.kind_known) {
                entry.kind = record->d_type == DT_REG   ? Kind::File
                             : record->d_type == DT_DIR ? Kind::Folder
                                                        : Kind::Other;
            }
            entries_.push_back(std::move(entry));
        }
    }
    listed_ = true;
}

// The name is used as spelled, with no search for other cases; take it from an entry that find
// returned if the case may differ. An unsuitable name gives a folder with neither path nor
// descriptor.
OpenFolder OpenFolder::open_child(std::string_view name) const {
    OpenFolder child;
    if (!is_plain_component(name) || path_.empty()) return child;
    // Joined as text: a path object would split every component again, for every folder.
    child.path_.reserve(path_.size() + 1 + name.size());
    child.path_ = path_;
    if (!child.path_.ends_with('/')) child.path_.push_back('/');
    child.path_ += name;
    // The name is taken from the tail of the joined path because a string_view need not end in a
    // zero byte. For "/a/cars" and "cars" the offset is 7 - 4 = 3. Opening relative to our
    // descriptor also spares walking the whole path again.
    child.fd_ = fd_ >= 0 ? ::openat(fd_, child.path_.c_str() + (child.path_.size() - name.size()),
                                    O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                         : ::open(child.path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    child.read_entries();
    return child;
}

// Gives the same answer with or without an index: exact spelling first, then the first match by
// folded name. The indexes are filled inside this const method without a lock, so threads must not
// search one object at the same time.
const OpenFolder::Entry* OpenFolder::find(std::string_view name) const {
    if (!is_plain_component(name)) return nullptr;
    if (entries_.size() >= kIndexedListing) {
        if (!indexed_) {
            exact_index_.reserve(entries_.size());
            for (std::size_t i = 0; i < entries_.size(); ++i) exact_index_.emplace(entries_[i].name, i);
            indexed_ = true;
        }
        if (const auto it = exact_index_.find(name); it != exact_index_.end()) return &entries_[it->second];
        // Built only once an exact lookup has missed, so callers who spell names as on disk do not
        // pay for folding the whole list.
        if (!folded_indexed_) {
            folded_index_.reserve(entries_.size());
            // The first spelling in listing order wins, as in a search from the start.
            for (std::size_t i = 0; i < entries_.size(); ++i) folded_index_.emplace(folded_name(entries_[i].name), i);
            folded_indexed_ = true;
        }
        const auto it = folded_index_.find(folded_name(name));
        return it == folded_index_.end() ? nullptr : &entries_[it->second];
    }
    for (const auto& entry : entries_) {
        if (entry.name == name) return &entry;
    }
    const std::string wanted = folded_name(name);
    const bool wanted_ascii = is_ascii(name);
    for (const auto& entry : entries_) {
        if (same_name_ignoring_case(entry.name, wanted, wanted_ascii)) return &entry;
    }
    return nullptr;
}

bool OpenFolder::has_suffix(std::string_view suffix) const {
    const std::string wanted = folded_name(suffix);
    const bool wanted_ascii = is_ascii(suffix);
    for (const auto& entry : entries_) {
        const std::string_view name = entry.name;
        if (name.size() >= suffix.size() &&
            same_name_ignoring_case(name.substr(name.size() - suffix.size()), wanted, wanted_ascii)) {
            return true;
        }
    }
    return false;
}

// Follows links: one to a folder counts as a folder, and one that leads nowhere is Absent, as is
// anything else the status call fails on.
OpenFolder::Kind OpenFolder::stat_kind(const std::string& relative) const {
    struct stat st {};
    const int rc = fd_ >= 0 ? ::fstatat(fd_, relative.c_str(), &st, 0)
                            : ::stat((path_ + (path_.ends_with('/') ? "" : "/") + relative).c_str(), &st);
    return rc == 0 ? kind_of_mode(st.st_mode) : Kind::Absent;
}

// The answer is stored in the entry, so later changes on disk go unseen. The entry must come from
// this folder, since its name is looked up relative to this one.
OpenFolder::Kind OpenFolder::kind(const Entry* entry) const {
    if (entry == nullptr) return Kind::Absent;
    if (!entry->kind_known) {
        entry->kind = stat_kind(entry->name);
        entry->kind_known = true;
    }
    return entry->kind;
}

OpenFolder::Kind OpenFolder::kind_at(const std::string& relative) const {
    // With an empty path_ the fallback would join "/" and the name, and so search from the file
    // system's root.
    if (relative.empty() || (fd_ < 0 && path_.empty())) return Kind::Absent;
    return stat_kind(relative);
}

// Opening tells the kind and gives the contents in one go, so a separate status call is needed
// only when the open or the inspection fails. A missing file gets the same default answer as an
// empty name.
OpenFolder::FileRead OpenFolder::read_file_at(const std::string& relative) const {
    if (relative.empty() || (fd_ < 0 && path_.empty())) return {};
    const files::OpenedFile opened =
        fd_ >= 0 ? files::open_regular_file_to_read_at(fd_, relative.c_str())
                 : files::open_regular_file_to_read(path_ + (path_.ends_with('/') ? "" : "/") + relative);
    switch (opened.failure) {
        case files::OpenedFile::Failure::None: return {Kind::File, files::read_opened(opened)};
        case files::OpenedFile::Failure::Folder: return {Kind::Folder, std::nullopt};
        case files::OpenedFile::Failure::NotRegular: return {Kind::Other, std::nullopt};
        case files::OpenedFile::Failure::Open:
            if (opened.missing()) return {};
            break;
        case files::OpenedFile::Failure::Inspect: break;
    }
    // A file that is there but will not open (no permission, say) is still there.
    return {stat_kind(relative), std::nullopt};
}

// Takes the null that find_entry gives for no match, so the two can be chained. Errors count as
// no.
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

// Keeps a joined name inside its folder: "..", "a/b" and "C:x" fail, while "..." passes. A zero
// byte would cut the name short in the system calls. Backslash and colon are refused although
// Linux allows them in names.
bool is_plain_component(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (const char c : name) {
        if (c == '/' || c == '\\' || c == ':' || c == '\0') return false;
    }
    return true;
}

}  // namespace quelvar::platform
