#include "core/json_ordered.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/values.h"

namespace quelvar::values::json_detail {

namespace {

using Members = std::vector<std::pair<const std::string, ordered_json>>;

// An object's members as the plain sequence they are stored in, to append without the object's
// own search for the key.
Members& members_of(ordered_json& object) { return *object.get_ptr<ordered_json::object_t*>(); }

// Builds the document from the parser's events, each container whole before it joins its parent:
// an object's members gather in a plain list that moves cheaply as it grows (a member whose key is
// const would be copied, with all it holds, every time its object's storage grew) and go into
// the object at its end, in one allocation of the final size.
// With `kept` set, the members of a top-level object other than those named are read past and
// dropped as they come: the text is accepted or refused exactly as without it.
class OrderedBuilder {
public:
    OrderedBuilder(ordered_json& root, int max_depth, std::span<const std::string_view> kept = {}, bool filter = false)
        : root_(root), max_depth_(max_depth), kept_(kept), filter_(filter) {}

    bool null() { return put(nullptr); }
    bool boolean(bool value) { return put(value); }
    bool number_integer(ordered_json::number_integer_t value) { return put(value); }
    bool number_unsigned(ordered_json::number_unsigned_t value) { return put(value); }
    bool number_float(ordered_json::number_float_t value, const std::string&) { return put(value); }
    bool string(ordered_json::string_t& value) { return put(std::move(value)); }
    bool binary(ordered_json::binary_t& value) { return put(ordered_json::binary(std::move(value))); }

    bool start_object(std::size_t) { return open(true); }
    bool start_array(std::size_t) { return open(false); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(ordered_json::string_t& name) {
        if (skipped_ > 0) return true;
        if (filter_ && stack_.size() == 1 && std::find(kept_.begin(), kept_.end(), name) == kept_.end()) {
            skip_next_ = true;
            return true;
        }
        stack_.back().pending = stack_.back().slot(std::move(name));
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
        error_ = error.what();
        return false;
    }

    const std::string& error() const { return error_; }
    bool too_deep() const { return too_deep_; }

private:
    using Member = std::pair<std::string, ordered_json>;

    struct Open {
        bool object = false;
        ordered_json array;           // for an array
        std::vector<Member> members;  // for an object, in the order of their first appearance
        KeyPositions positions;
        std::size_t pending = 0;  // the member the next value goes to

        // The position of the member under `key`, added last (as null) when there is none; a
        // repeated key keeps its first place and takes the later value.
        std::size_t slot(std::string&& key) {
            if (const std::size_t found = positions.find(members, key); found != KeyPositions::npos) return found;
            positions.added(key, members.size());
            members.emplace_back(std::move(key), nullptr);
            return members.size() - 1;
        }

        ordered_json take() {
            if (!object) return std::move(array);
            ordered_json done(ordered_json::value_t::object);
            auto& stored = members_of(done);
            stored.reserve(members.size());
            for (auto& [key, value] : members) stored.emplace_back(std::move(key), std::move(value));
            return done;
        }
    };

    void place(ordered_json&& value) {
        if (stack_.empty()) {
            root_ = std::move(value);
            return;
        }
        Open& parent = stack_.back();
        if (parent.object) {
            parent.members[parent.pending].second = std::move(value);
        } else {
            parent.array.get_ptr<ordered_json::array_t*>()->push_back(std::move(value));
        }
    }
    template <class Value>
    bool put(Value&& value) {
        if (skipped_ > 0) return true;
        if (skip_next_) {
            skip_next_ = false;
            return true;
        }
        place(ordered_json(std::forward<Value>(value)));
        return true;
    }
    bool open(bool object) {
        if (max_depth_ > 0 && static_cast<int>(stack_.size() + skipped_) >= max_depth_) {
            too_deep_ = true;
            return false;
        }
        if (skipped_ > 0 || skip_next_) {
            skip_next_ = false;
            ++skipped_;
            return true;
        }
        Open& opened = stack_.emplace_back();
        opened.object = object;
        if (!object) opened.array = ordered_json::array();
        return true;
    }
    bool close() {
        if (skipped_ > 0) {
            --skipped_;
            return true;
        }
        ordered_json done = stack_.back().take();
        stack_.pop_back();
        place(std::move(done));
        return true;
    }

    ordered_json& root_;
    int max_depth_;
    std::span<const std::string_view> kept_;
    bool filter_;
    bool skip_next_ = false;   // the coming value belongs to a dropped member
    std::size_t skipped_ = 0;  // how deep inside a dropped member's value the parser is
    std::vector<Open> stack_;
    std::string error_;
    bool too_deep_ = false;
};

// The JSON nearly every file holds, read in one pass and handed to the builder as the full
// parser would hand it: plain texts (simple escapes, \uXXXX outside the surrogates, UTF-8 checked
// as the full parser checks it), whole numbers of up to 18 digits, decimals without an exponent.
// Answers false at the first thing outside that (or wrong in it): the caller then parses the
// text with the full parser, which accepts or refuses it and says why, so what is accepted and
// the value built never depend on which of the two read it. The full parser spends most of its
// time per character, keeping positions and a copy of each token for messages no one reads.
class QuickReader {
public:
    explicit QuickReader(std::string_view text) : at_(text.data()), end_(text.data() + text.size()) {}

    template <class Sax>
    bool read(Sax& sax) {
        std::vector<bool> open;  // true for an object
        for (;;) {
            // A value.
            blanks();
            if (at_ == end_) return false;
            switch (*at_) {
                case '{':
                    ++at_;
                    if (!sax.start_object(std::size_t(-1))) return false;
                    blanks();
                    if (at_ != end_ && *at_ == '}') {
                        ++at_;
                        if (!sax.end_object()) return false;
                        break;
                    }
                    open.push_back(true);
                    if (!member_name(sax)) return false;
                    continue;
                case '[':
                    ++at_;
                    if (!sax.start_array(std::size_t(-1))) return false;
                    blanks();
                    if (at_ != end_ && *at_ == ']') {
                        ++at_;
                        if (!sax.end_array()) return false;
                        break;
                    }
                    open.push_back(false);
                    continue;
                case '"':
                    if (!text() || !sax.string(scratch_)) return false;
                    break;
                case 't':
                    if (!word("true") || !sax.boolean(true)) return false;
                    break;
                case 'f':
                    if (!word("false") || !sax.boolean(false)) return false;
                    break;
                case 'n':
                    if (!word("null") || !sax.null()) return false;
                    break;
                default:
                    if (!number(sax)) return false;
            }
            // After a value: the next member or item, or the ends of the containers it closes.
            for (;;) {
                blanks();
                if (open.empty()) return at_ == end_;
                if (at_ == end_) return false;
                if (*at_ == ',') {
                    ++at_;
                    if (open.back() && !member_name(sax)) return false;
                    break;
                }
                if (*at_ != (open.back() ? '}' : ']')) return false;
                ++at_;
                if (!(open.back() ? sax.end_object() : sax.end_array())) return false;
                open.pop_back();
            }
        }
    }

private:
    void blanks() {
        while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) ++at_;
    }

    bool word(std::string_view expected) {
        if (static_cast<std::size_t>(end_ - at_) < expected.size() ||
            std::string_view(at_, expected.size()) != expected)
            return false;
        at_ += expected.size();
        return true;
    }

    template <class Sax>
    bool member_name(Sax& sax) {
        blanks();
        if (at_ == end_ || *at_ != '"' || !text() || !sax.key(scratch_)) return false;
        blanks();
        if (at_ == end_ || *at_ != ':') return false;
        ++at_;
        return true;
    }

    static int hex_digit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // The text that starts at the opening quote, its escapes read, into scratch_.
    bool text() {
        scratch_.clear();
        const char* const start = ++at_;
        const char* run = at_;
        bool beyond_ascii = false;
        while (at_ != end_) {
            const auto c = static_cast<unsigned char>(*at_);
            if (c == '"') {
                scratch_.append(run, at_);
                ++at_;
                return !beyond_ascii ||
                       is_valid_utf8(std::string_view(start, static_cast<std::size_t>(at_ - 1 - start)));
            }
            if (c < 0x20) return false;
            if (c >= 0x80) beyond_ascii = true;
            if (c != '\\') {
                ++at_;
                continue;
            }
            scratch_.append(run, at_);
            if (++at_ == end_) return false;
            switch (*at_) {
                case '"': scratch_.push_back('"'); break;
                case '\\': scratch_.push_back('\\'); break;
                case '/': scratch_.push_back('/'); break;
                case 'b': scratch_.push_back('\b'); break;
                case 'f': scratch_.push_back('\f'); break;
                case 'n': scratch_.push_back('\n'); break;
                case 'r': scratch_.push_back('\r'); break;
                case 't': scratch_.push_back('\t'); break;
                case 'u': {
                    if (end_ - at_ < 5) return false;
                    unsigned code = 0;
                    for (int i = 1; i <= 4; ++i) {
                        const int digit = hex_digit(at_[i]);
                        if (digit < 0) return false;
                        code = code * 16 + static_cast<unsigned>(digit);
                    }
                    // Surrogate pairs are left to the full parser.
                    if (code >= 0xD800 && code <= 0xDFFF) return false;
                    if (code < 0x80) {
                        scratch_.push_back(static_cast<char>(code));
                    } else if (code < 0x800) {
                        scratch_.push_back(static_cast<char>(0xC0 | (code >> 6)));
                        scratch_.push_back(static_cast<char>(0x80 | (code & 0x3F)));
                    } else {
                        scratch_.push_back(static_cast<char>(0xE0 | (code >> 12)));
                        scratch_.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
                        scratch_.push_back(static_cast<char>(0x80 | (code & 0x3F)));
                    }
                    at_ += 4;
                    break;
                }
                default: return false;
            }
            run = ++at_;
        }
        return false;
    }

    static bool is_digit(char c) { return c >= '0' && c <= '9'; }

    // A whole number as the full parser types it (unsigned unless negative), or a decimal without
    // an exponent short enough that it can neither overflow nor underflow.
    template <class Sax>
    bool number(Sax& sax) {
        const char* const start = at_;
        const bool negative = *at_ == '-';
        if (negative) ++at_;
        if (at_ == end_ || !is_digit(*at_)) return false;
        if (*at_ == '0') {
            ++at_;
        } else {
            while (at_ != end_ && is_digit(*at_)) ++at_;
        }
        const std::size_t digits = static_cast<std::size_t>(at_ - start) - (negative ? 1 : 0);
        bool decimal = false;
        if (at_ != end_ && *at_ == '.') {
            ++at_;
            if (at_ == end_ || !is_digit(*at_)) return false;
            while (at_ != end_ && is_digit(*at_)) ++at_;
            decimal = true;
        }
        if (at_ != end_ && (*at_ == 'e' || *at_ == 'E')) return false;
        if (decimal) {
            constexpr std::ptrdiff_t kLongestDecimal = 64;
            if (at_ - start > kLongestDecimal) return false;
            double value = 0;
            const auto parsed = std::from_chars(start, at_, value);
            if (parsed.ec != std::errc{} || parsed.ptr != at_ || !std::isfinite(value)) return false;
            static std::string no_token;
            return sax.number_float(value, no_token);
        }
        if (digits > 18) return false;
        std::uint64_t value = 0;
        for (const char* c = start + (negative ? 1 : 0); c != at_; ++c)
            value = value * 10 + static_cast<unsigned>(*c - '0');
        if (negative) return sax.number_integer(-static_cast<std::int64_t>(value));
        return sax.number_unsigned(value);
    }

    const char* at_;
    const char* end_;
    std::string scratch_;
};

}  // namespace

std::optional<ordered_json> read_quickly(std::string_view text, int max_depth, std::span<const std::string_view> kept,
                                         bool only_kept) {
    ordered_json root;
    OrderedBuilder builder(root, max_depth, kept, only_kept);
    if (QuickReader(text).read(builder)) return root;
    return std::nullopt;
}

OrderedParse parse_fully(std::string_view text, int max_depth, std::span<const std::string_view> kept, bool only_kept) {
    ordered_json root;
    OrderedBuilder builder(root, max_depth, kept, only_kept);
    if (ordered_json::sax_parse(text, &builder)) return {std::move(root), {}, false};
    return {std::nullopt, builder.error(), builder.too_deep()};
}

OrderedParse parse_ordered(std::string_view text, int max_depth) {
    if (auto quick = read_quickly(text, max_depth)) return {std::move(quick), {}, false};
    return parse_fully(text, max_depth);
}

OrderedParse parse_ordered_members(std::string_view text, std::span<const std::string_view> kept, int max_depth) {
    if (auto quick = read_quickly(text, max_depth, kept, true)) return {std::move(quick), {}, false};
    return parse_fully(text, max_depth, kept, true);
}

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

void skip_blanks(std::string_view text, std::size_t& at) {
    while (at < text.size() && is_blank(text[at])) ++at;
}

// Past the string that starts at `at` (on its opening quote).
bool skip_string(std::string_view text, std::size_t& at) {
    for (++at; at < text.size(); ++at) {
        if (text[at] == '\\') {
            ++at;
        } else if (text[at] == '"') {
            ++at;
            return true;
        }
    }
    return false;
}

// Past the value that starts at `at`, its brackets and quotes matched and nothing else checked.
bool skip_value(std::string_view text, std::size_t& at) {
    if (at >= text.size()) return false;
    if (text[at] == '"') return skip_string(text, at);
    if (text[at] != '{' && text[at] != '[') {
        const std::size_t start = at;
        while (at < text.size() && !is_blank(text[at]) && text[at] != ',' && text[at] != '}' && text[at] != ']') ++at;
        return at > start;
    }
    std::size_t depth = 0;
    while (at < text.size()) {
        const char c = text[at];
        if (c == '"') {
            if (!skip_string(text, at)) return false;
            continue;
        }
        ++at;
        if (c == '{' || c == '[') {
            ++depth;
        } else if ((c == '}' || c == ']') && --depth == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::optional<ordered_json> scan_top_members(std::string_view text, std::span<const std::string_view> kept) {
    std::size_t at = 0;
    skip_blanks(text, at);
    if (at >= text.size() || text[at] != '{') return std::nullopt;
    ++at;
    ordered_json found = ordered_json::object();
    skip_blanks(text, at);
    if (at < text.size() && text[at] == '}') return found;
    while (at < text.size()) {
        if (text[at] != '"') return std::nullopt;
        const std::size_t name_start = ++at;
        while (at < text.size() && text[at] != '"' && text[at] != '\\') ++at;
        // A name written with escapes is left to the parse, which reads them.
        if (at >= text.size() || text[at] != '"') return std::nullopt;
        const std::string_view name = text.substr(name_start, at - name_start);
        ++at;
        skip_blanks(text, at);
        if (at >= text.size() || text[at] != ':') return std::nullopt;
        ++at;
        skip_blanks(text, at);
        const std::size_t value_start = at;
        if (!skip_value(text, at)) return std::nullopt;
        if (std::find(kept.begin(), kept.end(), name) != kept.end()) {
            auto value = parse_ordered(text.substr(value_start, at - value_start)).value;
            if (!value) return std::nullopt;
            // As the parse keeps a repeated name: in its first place, with the last value.
            found[std::string(name)] = std::move(*value);
        }
        skip_blanks(text, at);
        if (at < text.size() && text[at] == '}') return found;
        if (at >= text.size() || text[at] != ',') return std::nullopt;
        ++at;
        skip_blanks(text, at);
    }
    return std::nullopt;
}

std::optional<ordered_json> top_members_at(std::string_view text, std::span<const TopMember> members,
                                           std::span<const std::string_view> kept) {
    ordered_json found = ordered_json::object();
    for (const TopMember& member : members) {
        const std::string_view name = text.substr(member.name_begin, member.name_end - member.name_begin);
        // A name written with escapes is left to the parse, which reads them.
        if (name.find('\\') != std::string_view::npos) return std::nullopt;
        if (std::find(kept.begin(), kept.end(), name) == kept.end()) continue;
        auto value = parse_ordered(text.substr(member.value_begin, member.value_end - member.value_begin)).value;
        if (!value) return std::nullopt;
        // As the parse keeps a repeated name: in its first place, with the last value.
        found[std::string(name)] = std::move(*value);
    }
    return found;
}

}  // namespace quelvar::values::json_detail

namespace quelvar::values {

MemberIndex::MemberIndex(ordered_json& object) {
    if (!object.is_object()) object = ordered_json::object();
    // The members as the plain sequence they are stored in, to append without the object's own
    // search for the key.
    members_ = object.get_ptr<ordered_json::object_t*>();
}

ordered_json* MemberIndex::find(std::string_view key) {
    const std::size_t found = positions_.find(*members_, key);
    return found == json_detail::KeyPositions::npos ? nullptr : &(*members_)[found].second;
}

ordered_json& MemberIndex::operator[](std::string key) {
    if (ordered_json* found = find(key)) return *found;
    positions_.added(key, members_->size());
    members_->emplace_back(std::move(key), nullptr);
    return members_->back().second;
}

MemberLookup::MemberLookup(const ordered_json& record) {
    if (!record.is_object()) return;
    members_.reserve(record.size());
    for (const auto& [key, value] : *record.get_ptr<const ordered_json::object_t*>()) members_.emplace(key, &value);
}

const ordered_json* MemberLookup::find(std::string_view key) const {
    const auto found = members_.find(key);
    return found == members_.end() ? nullptr : found->second;
}

const ordered_json& MemberLookup::operator[](std::string_view key) const {
    static const ordered_json none;
    const ordered_json* found = find(key);
    return found ? *found : none;
}

void overlay_members(ordered_json& target, const ordered_json& source) {
    if (!target.is_object() || !source.is_object()) return;
    MemberIndex index(target);
    for (const auto& [key, value] : source.items()) index[key] = value;
}

}  // namespace quelvar::values
