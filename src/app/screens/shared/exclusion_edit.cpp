/*
 * Collects flags per slot as one edit, which is active while at least one slot holds a flag and
 * remembers the context it began in. Moving to another context discards it whole.
 */
#include "app/screens/shared/exclusion_edit.h"

#include <algorithm>

namespace quelvar::app {

bool ExclusionEdit::toggle(const std::string& slot_name, const std::string& flag, bool selected,
                           const std::string& context) {
    // Deselecting in an unknown slot also creates its entry, and emptied slots stay, so picks()
    // lists them with an empty array.
    auto& flags = flags_[slot_name];
    if (selected) {
        flags.insert(flag);
    } else {
        flags.erase(flag);
    }
    const bool any = std::any_of(flags_.begin(), flags_.end(), [](const auto& entry) { return !entry.second.empty(); });
    // True is returned just when the edit starts or ends; later picks keep the first context.
    if (any == active_) return false;
    active_ = any;
    started_in_ = any ? std::optional<std::string>(context) : std::nullopt;
    return true;
}

void ExclusionEdit::clear() {
    flags_.clear();
    active_ = false;
    started_in_.reset();
}

bool ExclusionEdit::end_if_outdated(const std::string& context) {
    if (!active_ || !started_in_ || *started_in_ == context) return false;
    clear();
    return true;
}

nlohmann::ordered_json ExclusionEdit::picks() const {
    nlohmann::ordered_json edit = nlohmann::ordered_json::object();
    for (const auto& [slot, flags] : flags_) {
        edit[slot] = nlohmann::ordered_json::array();
        for (const std::string& flag : flags) edit[slot].push_back(flag);
    }
    return edit;
}

}  // namespace quelvar::app
