#pragma once
// The JSON parse every reader shares, its cost near linear in an object's member count.
#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace quelvar::values::json_detail {

using ordered_json = nlohmann::ordered_json;

// Nesting past `max_depth` (0: no limit) is refused with `too_deep` set; any other refusal has
// the parser's words in `error`. Throws only on running out of memory.
struct OrderedParse {
    std::optional<ordered_json> value;
    std::string error;
    bool too_deep = false;
};
OrderedParse parse_ordered(std::string_view text, int max_depth = 0);
// The two readings parse_ordered and parse_ordered_members are made of (with `only_kept`, the
// members of a top-level object other than those in `kept` are dropped). The quick one takes
// the JSON nearly every file holds in one pass, and gives a value only for a text it reads
// through, nested no deeper than `max_depth` (0: no limit); for any other text it gives nothing
// and the text is left to the full parser, which accepts or refuses it and says why. Both build
// the same value from any text the quick one reads.
std::optional<ordered_json> read_quickly(std::string_view text, int max_depth,
                                         std::span<const std::string_view> kept = {}, bool only_kept = false);
OrderedParse parse_fully(std::string_view text, int max_depth = 0, std::span<const std::string_view> kept = {},
                         bool only_kept = false);
// The same parse keeping of a top-level object only the members named in `kept`: what is
// accepted or refused does not change, only what is built. For a reader that needs a few
// members of a large document.
OrderedParse parse_ordered_members(std::string_view text, std::span<const std::string_view> kept, int max_depth = 0);
// For a text that is a sound JSON object, its top-level members named in `kept` as the parse
// would build them (a repeated name in its first place, with its last value), found by matching
// brackets and quotes past everything else; nothing when the text does not look like an object
// or a name is written with escapes. What it answers for a text that is no sound JSON means
// nothing: a caller that acts on such a text parses it first.
std::optional<ordered_json> scan_top_members(std::string_view text, std::span<const std::string_view> kept);
// Where a member of a top-level object stands in its text: its name as written between the
// quotes, and its value.
struct TopMember {
    std::size_t name_begin = 0;
    std::size_t name_end = 0;
    std::size_t value_begin = 0;
    std::size_t value_end = 0;
};
// Whether parse_ordered accepts the text, found in one pass that builds nothing: for a reader
// that must refuse a broken document whole but builds only part of a sound one. With
// `top_members`, the same pass also notes where each member of a sound top-level object stands
// (nothing is noted for any other text), so that the members a reader asks for later are found
// without a second pass over the text. A text nested deeper than `max_depth` counts as not
// parsing, refused as soon as it goes one level too deep.
bool parses(std::string_view text, std::optional<std::vector<TopMember>>* top_members = nullptr,
            std::size_t max_depth = std::numeric_limits<std::size_t>::max());
// What scan_top_members answers for a sound object, taken from where its members stand (as
// parses noted them) instead of a pass over the text.
std::optional<ordered_json> top_members_at(std::string_view text, std::span<const TopMember> members,
                                           std::span<const std::string_view> kept);

}  // namespace quelvar::values::json_detail

namespace quelvar::values::json_detail {

// Where each key stands in a sequence of members (pairs of key and value), for finding members
// by key without scanning them all: filling a wide object key by key by scanning would cost the
// square of its size. A short sequence is scanned all the same; the hash index is made once the
// sequence is long enough for a scan to cost. The one index behind the parse and MemberIndex.
class KeyPositions {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    // The first position of `key` in `members`, or npos.
    template <class Members>
    std::size_t find(const Members& members, std::string_view key) {
        if (index_.empty()) {
            if (members.size() < kScanned) {
                for (std::size_t i = 0; i < members.size(); ++i) {
                    if (members[i].first == key) return i;
                }
                return npos;
            }
            index_.reserve(members.size());
            for (std::size_t i = 0; i < members.size(); ++i) index_.emplace(hash(members[i].first), i);
        }
        const auto [first, last] = index_.equal_range(hash(key));
        for (auto it = first; it != last; ++it) {
            if (members[it->second].first == key) return it->second;
        }
        return npos;
    }
    // Records that the member under `key` now stands at `position` (the end of the sequence).
    void added(std::string_view key, std::size_t position) {
        if (!index_.empty()) index_.emplace(hash(key), position);
    }

private:
    static constexpr std::size_t kScanned = 16;
    static std::size_t hash(std::string_view key) { return std::hash<std::string_view>{}(key); }
    std::unordered_multimap<std::size_t, std::size_t> index_;  // key hash -> position
};

}  // namespace quelvar::values::json_detail

namespace quelvar::values {

// An object's members found by key through a hash index, for code that sets or looks up many
// members one at a time: the order-keeping object's own look-up scans its members, so filling a
// wide object key by key cost the square of its size. The object must outlive the index and
// change only through it; a reference it hands out lasts until the next member is added.
class MemberIndex {
public:
    // Over `object`, made an empty object first when it is none.
    explicit MemberIndex(nlohmann::ordered_json& object);

    // As `object[key]`: the member under `key`, added last (as null) when there is none.
    nlohmann::ordered_json& operator[](std::string key);
    // The member under `key`, or nullptr.
    nlohmann::ordered_json* find(std::string_view key);
    bool contains(std::string_view key) { return find(key) != nullptr; }

private:
    using Members = std::vector<std::pair<const std::string, nlohmann::ordered_json>>;
    Members* members_;
    json_detail::KeyPositions positions_;
};

// The members of a record by key, for reading many of them: find() gives nullptr where the
// record lacks the key or is no object. The record must outlive the look-up, unchanged.
class MemberLookup {
public:
    explicit MemberLookup(const nlohmann::ordered_json& record);
    const nlohmann::ordered_json* find(std::string_view key) const;
    // The member under `key`, a null value when there is none (as values::member).
    const nlohmann::ordered_json& operator[](std::string_view key) const;

private:
    std::unordered_map<std::string_view, const nlohmann::ordered_json*> members_;
};

// Sets each member of the record `source` in the record `target`, as `target[key] = value` one by
// one would (a key already there keeps its place, a new one goes last), in time near linear in
// their sizes. Leaves `target` as it is when either is not a record.
void overlay_members(nlohmann::ordered_json& target, const nlohmann::ordered_json& source);

}  // namespace quelvar::values
