#include "core/json_ordered.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quelvar::values::json_detail {

namespace {

class OrderedBuilder {
public:
    OrderedBuilder(ordered_json& root, int max_depth) : root_(root), max_depth_(max_depth) {}

    bool null() { return put(nullptr); }
    bool boolean(bool value) { return put(value); }
    bool number_integer(ordered_json::number_integer_t value) { return put(value); }
    bool number_unsigned(ordered_json::number_unsigned_t value) { return put(value); }
    bool number_float(ordered_json::number_float_t value, const std::string&) { return put(value); }
    bool string(ordered_json::string_t& value) { return put(std::move(value)); }
    bool binary(ordered_json::binary_t& value) { return put(ordered_json::binary(std::move(value))); }

    bool start_object(std::size_t) { return open(ordered_json::value_t::object); }
    bool start_array(std::size_t) { return open(ordered_json::value_t::array); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(ordered_json::string_t& name) {
        slot_ = &(*stack_.back().members)[std::move(name)];
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
        error_ = error.what();
        return false;
    }

    const std::string& error() const { return error_; }
    bool too_deep() const { return too_deep_; }

private:
    struct Open {
        ordered_json* value;
        std::optional<values::MemberIndex> members;  // for an object
    };

    template <class Value>
    ordered_json* place(Value&& value) {
        if (stack_.empty()) {
            root_ = ordered_json(std::forward<Value>(value));
            return &root_;
        }
        ordered_json& parent = *stack_.back().value;
        if (parent.is_array()) {
            auto& items = *parent.get_ptr<ordered_json::array_t*>();
            items.emplace_back(std::forward<Value>(value));
            return &items.back();
        }
        *slot_ = ordered_json(std::forward<Value>(value));
        return slot_;
    }
    template <class Value>
    bool put(Value&& value) {
        place(std::forward<Value>(value));
        return true;
    }
    bool open(ordered_json::value_t type) {
        if (max_depth_ > 0 && static_cast<int>(stack_.size()) >= max_depth_) {
            too_deep_ = true;
            return false;
        }
        ordered_json* opened = place(type);
        stack_.push_back({opened, {}});
        if (opened->is_object()) stack_.back().members.emplace(*opened);
        return true;
    }
    bool close() {
        stack_.pop_back();
        return true;
    }

    ordered_json& root_;
    int max_depth_;
    std::vector<Open> stack_;
    ordered_json* slot_ = nullptr;
    std::string error_;
    bool too_deep_ = false;
};

}  // namespace

OrderedParse parse_ordered(std::string_view text, int max_depth) {
    ordered_json root;
    OrderedBuilder builder(root, max_depth);
    if (ordered_json::sax_parse(text, &builder)) return {std::move(root), {}, false};
    return {std::nullopt, builder.error(), builder.too_deep()};
}

}  // namespace quelvar::values::json_detail

namespace quelvar::values {

namespace {

std::size_t key_hash(std::string_view key) { return std::hash<std::string_view>{}(key); }

}  // namespace

MemberIndex::MemberIndex(ordered_json& object) {
    if (!object.is_object()) object = ordered_json::object();
    // The members as the plain sequence they are stored in, to append without the object's own
    // search for the key.
    members_ = object.get_ptr<ordered_json::object_t*>();
    index_.reserve(members_->size());
    for (std::size_t i = 0; i < members_->size(); ++i) index_.emplace(key_hash((*members_)[i].first), i);
}

ordered_json* MemberIndex::find(std::string_view key) {
    const auto [first, last] = index_.equal_range(key_hash(key));
    for (auto it = first; it != last; ++it) {
        if ((*members_)[it->second].first == key) return &(*members_)[it->second].second;
    }
    return nullptr;
}

ordered_json& MemberIndex::operator[](std::string key) {
    if (ordered_json* found = find(key)) return *found;
    index_.emplace(key_hash(key), members_->size());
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
