#pragma once
// A pending exclusion edit of the custom content list, made from a screen's slot toggles: the
// flags picked per slot, whether any is picked (edit mode), and what the edit was made against
// (the shown layer and its drawn race), so that a screen can end it when that changes under it:
// saving it then would exclude content the player never marked. Main thread only.
#include <map>
#include <optional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

namespace quelvar::app {

class ExclusionEdit {
public:
    // One toggle's click, with what the screen shows now; answers whether edit mode turned on
    // or off (a screen refreshes only then).
    bool toggle(const std::string& slot_name, const std::string& flag, bool selected, const std::string& context);
    // Forgets every pick.
    void clear();
    // Ends the edit when it was made against another context; answers whether it did.
    bool end_if_outdated(const std::string& context);

    bool active() const { return active_; }
    // The picks as the content list's edit takes them: slot name -> its flags.
    nlohmann::ordered_json picks() const;

private:
    std::map<std::string, std::set<std::string>> flags_;
    bool active_ = false;
    std::optional<std::string> started_in_;
};

}  // namespace quelvar::app
