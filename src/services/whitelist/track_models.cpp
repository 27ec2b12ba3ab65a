#include "services/whitelist/track_models.h"

#include "core/values.h"
#include "platform/game_fs.h"
#include "platform/mapped_file.h"
#include "services/content/text.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <initializer_list>
#include <system_error>

namespace quelvar::whitelist {

namespace fs = std::filesystem;

namespace {

bool contains_any(std::string_view text, std::initializer_list<std::string_view> needles) {
    return std::any_of(needles.begin(), needles.end(),
                       [&](std::string_view needle) { return text.find(needle) != std::string_view::npos; });
}

// The file's text with a leading byte-order mark and every undecodable byte sequence left
// out; nothing when it cannot be read.
std::optional<std::string> read_list_text(const fs::path& path) {
    const auto bytes = content::read_file_bytes(path);
    if (!bytes) return std::nullopt;
    return content::decode_lenient_text(*bytes);
}

// The "FILE=" entries of a models list, in file order, duplicates kept.
std::vector<std::string> read_model_entries(const fs::path& list_path) {
    std::vector<std::string> entries;
    const auto text = read_list_text(list_path);
    if (!text) return entries;
    std::size_t start = 0;
    while (start < text->size()) {
        // Lines end at "\n", "\r\n" or a lone "\r", as files written on any system do.
        std::size_t end = text->find_first_of("\r\n", start);
        if (end == std::string::npos) end = text->size();
        const std::string line = values::trim(std::string_view(*text).substr(start, end - start));
        start = end;
        if (start < text->size() && (*text)[start] == '\r') ++start;
        if (start < text->size() && (*text)[start] == '\n') ++start;

        if (line.size() < 5) continue;
        std::string head = line.substr(0, 5);
        std::transform(head.begin(), head.end(), head.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        if (head != "FILE=") continue;
        const std::size_t value_start = 5;
        const std::size_t value_end = line.find('=', value_start);
        entries.push_back(values::trim(std::string_view(line).substr(
            value_start, value_end == std::string::npos ? std::string::npos : value_end - value_start)));
    }
    return entries;
}

// The existing path an entry names below the track folder. A list comes from a mod, so an
// entry that is absolute or climbs out of the folder is refused rather than followed.
std::optional<fs::path> resolve_entry(const fs::path& track_dir, std::string_view entry) {
    if (!entry.empty() && (entry.front() == '/' || entry.front() == '\\')) return std::nullopt;
    if (entry.size() >= 2 && entry[1] == ':') return std::nullopt;  // a drive, "C:..."
    std::vector<std::string> components;
    std::size_t start = 0;
    while (start <= entry.size()) {
        std::size_t end = entry.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = entry.size();
        const std::string_view part = entry.substr(start, end - start);
        if (part == "..") return std::nullopt;
        if (!part.empty() && part != ".") components.emplace_back(part);
        start = end + 1;
    }
    return platform::resolve_path(track_dir, std::span<const std::string>(components));
}

std::optional<fs::path> choose_models_list(const fs::path& track_dir, const std::string& layout_id) {
    if (!layout_id.empty()) {
        const std::string own_name = "models_" + layout_id + ".ini";
        if (auto own = platform::resolve_path(track_dir, {std::string_view(own_name)})) return own;
        return platform::resolve_path(track_dir, {std::string_view(layout_id), "models.ini"});
    }
    return platform::resolve_path(track_dir, {"models.ini"});
}

bool is_priority_model(const fs::path& path) {
    return contains_any(values::to_lower(path.filename().string()),
                        {"timing", "start", "gate", "surfaces", "models", "layout", "var", "physics", "ac"});
}

std::uint32_t read_u32_le(const char* at) {
    const auto* b = reinterpret_cast<const unsigned char*>(at);
    return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24;
}

std::int32_t read_i32(const char* at) { return static_cast<std::int32_t>(read_u32_le(at)); }

float read_f32(const char* at) { return std::bit_cast<float>(read_u32_le(at)); }

// The slot the node name "AC_START_<n>" stands for, when n is a plain decimal number (no sign,
// no leading zero) below `max_slots`.
std::optional<int> marker_slot(std::string_view name, int max_slots) {
    constexpr std::string_view prefix = "AC_START_";
    if (!name.starts_with(prefix)) return std::nullopt;
    const std::string_view digits = name.substr(prefix.size());
    if (digits.empty() || digits.size() > 9 || (digits.size() > 1 && digits.front() == '0')) return std::nullopt;
    int slot = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        slot = slot * 10 + (c - '0');
    }
    if (slot >= max_slots) return std::nullopt;
    return slot;
}

// Adds to `found` the open slots this file holds. One pass finds the first occurrence of
// every slot's pattern (its name with the length prefix in front) at once, rather than one
// pass over a large file per slot.
void search_markers(std::string_view bytes, int max_slots, std::map<int, GridPosition>& found) {
    constexpr std::string_view prefix = "AC_START_";
    constexpr std::size_t kSkipped = 5 + 48;  // bytes between a node's name and its position
    std::map<int, std::size_t> first_found;   // slot -> offset of its length prefix
    std::size_t from = 0;
    while (true) {
        const std::size_t name_at = bytes.find(prefix, from);
        if (name_at == std::string_view::npos) break;
        from = name_at + 1;
        if (name_at < 4) continue;
        const std::int32_t length = read_i32(bytes.data() + name_at - 4);
        if (length <= static_cast<std::int32_t>(prefix.size()) ||
            static_cast<std::uint64_t>(length) > bytes.size() - name_at) {
            continue;
        }
        const auto slot = marker_slot(bytes.substr(name_at, static_cast<std::size_t>(length)), max_slots);
        if (!slot || found.contains(*slot)) continue;
        first_found.try_emplace(*slot, name_at - 4);
    }
    for (const auto& [slot, at] : first_found) {
        const std::uint64_t name_length = prefix.size() + std::to_string(slot).size();
        const std::uint64_t position_at = at + 4 + name_length + kSkipped;
        if (position_at + 12 > bytes.size()) continue;
        const char* p = bytes.data() + position_at;
        const GridPosition pos{read_f32(p), read_f32(p + 4), read_f32(p + 8)};
        if (std::isfinite(pos.x) && std::isfinite(pos.y) && std::isfinite(pos.z)) found.emplace(slot, pos);
    }
}

}  // namespace

int kn5_priority(std::string_view fname) {
    const std::string lowered = values::to_lower(fname);
    if (contains_any(lowered, {"timing", "start", "gate", "ac"})) return 0;
    if (contains_any(lowered, {"surfaces", "models", "layout", "var", "physics"})) return 1;
    return 2;
}

ModelFileList _get_track_kn5_files(const fs::path& track_dir, const std::string& layout_id) {
    ModelFileList result;
    std::vector<std::string> entries;
    if (const auto list_path = choose_models_list(track_dir, layout_id)) entries = read_model_entries(*list_path);

    if (entries.empty() && platform::path_exists(track_dir)) {
        std::error_code ec;
        fs::directory_iterator it(track_dir, ec);
        for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
            std::string name = it->path().filename().string();
            if (values::to_lower(name).ends_with(".kn5")) entries.push_back(std::move(name));
        }
        if (ec) {
            result.error = "cannot list " + track_dir.string() + ": " + ec.message();
            return result;
        }
    }

    std::stable_sort(entries.begin(), entries.end(),
                     [](const std::string& a, const std::string& b) { return kn5_priority(a) < kn5_priority(b); });
    for (const auto& entry : entries) {
        if (auto path = resolve_entry(track_dir, entry)) result.paths.push_back(std::move(*path));
    }
    return result;
}

GridPositions _get_starting_grid_positions(const fs::path& track_dir, const std::string& layout_id, int max_slots) {
    GridPositions result;
    ModelFileList files = _get_track_kn5_files(track_dir, layout_id);
    if (files.error) {
        result.error = std::move(files.error);
        return result;
    }
    for (const auto& path : files.paths) {
        std::error_code ec;
        const std::uintmax_t size = fs::file_size(path, ec);
        if (ec || size == 0) continue;
        const std::uintmax_t limit = is_priority_model(path) ? kMaxPriorityModelBytes : kMaxOrdinaryModelBytes;
        if (size > limit) continue;
        const auto mapped = platform::MappedFile::open(path);
        if (!mapped.ok()) continue;
        search_markers(mapped.bytes(), max_slots, result.positions);
    }
    return result;
}

}  // namespace quelvar::whitelist
