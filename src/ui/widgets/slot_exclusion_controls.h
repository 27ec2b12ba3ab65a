#pragma once
// The small row of toggle buttons in a preview slot's action row with which the player marks the
// drawn car, track or weather for the custom content list: leave it out, or keep it out of rain,
// snow or night. The controls only collect the choice and report every click; the owning screen
// keeps the pending flags of its slots and saves or drops them. Main thread only.
#include <array>
#include <functional>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include <QPointer>

#include "ui/foundation/messagebox_dialog.h"

class QFrame;
class QPushButton;
class QWidget;

namespace quelvar::ui {

class Tooltip;

// One toggle of a slot: the flag the owner receives (a content-list column, or the car slot's
// own "no_rain_snow"), its caption and tooltip translation keys, and the button's object name.
struct ExclusionToggle {
    std::string_view flag;
    std::string_view caption_key;
    std::string_view tooltip_key;
    std::string_view object_name;
};

inline constexpr std::array<ExclusionToggle, 3> TRACK_EXCLUSION_TOGGLES = {{
    {"Exclude", "custom_whitelist_edit_exclude_track", "custom_whitelist_edit_tooltip_exclude_track",
     "slot_exclusion_Track_Exclude"},
    {"no_rain", "custom_whitelist_edit_rain_track", "custom_whitelist_edit_tooltip_rain_track",
     "slot_exclusion_Track_no_rain"},
    {"no_snow", "custom_whitelist_edit_snow_track", "custom_whitelist_edit_tooltip_snow_track",
     "slot_exclusion_Track_no_snow"},
}};
inline constexpr std::array<ExclusionToggle, 3> CAR_EXCLUSION_TOGGLES = {{
    {"Exclude", "custom_whitelist_edit_exclude_car", "custom_whitelist_edit_tooltip_exclude_car",
     "slot_exclusion_Car_Exclude"},
    {"no_night", "custom_whitelist_edit_night_car", "custom_whitelist_edit_tooltip_night_car",
     "slot_exclusion_Car_no_night"},
    {"no_rain_snow", "custom_whitelist_edit_rain_car", "custom_whitelist_edit_tooltip_rain_car",
     "slot_exclusion_Car_no_rain_snow"},
}};
inline constexpr std::array<ExclusionToggle, 1> WEATHER_EXCLUSION_TOGGLES = {{
    {"Exclude", "custom_whitelist_edit_exclude_weather", "custom_whitelist_edit_tooltip_exclude_weather",
     "slot_exclusion_Weather_Exclude"},
}};

// The toggles of a slot, left to right; none for "Time" or any other name.
std::span<const ExclusionToggle> exclusion_toggles(std::string_view slot_name);

// Unscaled logical pixels of one toggle button.
inline constexpr int EXCLUSION_BUTTON_WIDTH = 40;
inline constexpr int EXCLUSION_BUTTON_HEIGHT = 24;

class SlotExclusionControls {
public:
    // Called after every click, once the buttons show the new state: (slot, flag, now selected).
    using ToggleCallback = std::function<void(const std::string& slot, const std::string& flag, bool selected)>;

    // Builds the buttons in a frame inside `action_row`, hidden until show(). Without a
    // translator every caption and tooltip text is its key.
    SlotExclusionControls(QWidget* action_row, std::string slot_name, ToggleCallback on_toggle,
                          Translator tr = {});
    SlotExclusionControls(const SlotExclusionControls&) = delete;
    SlotExclusionControls& operator=(const SlotExclusionControls&) = delete;
    ~SlotExclusionControls();

    // Puts the frame first in the action row, centred; nothing for a slot without toggles or
    // when shown already.
    void show();
    // Takes the frame out of the row; the selection stays.
    void hide();
    // Drops every selected flag and recolours; the callback is not told.
    void clear_selection();
    void update_visuals();
    // Re-reads captions and tooltip texts; a tooltip whose text has a translation only now is
    // made now.
    void refresh_localization();

    const std::string& slot_name() const { return slot_name_; }
    const std::set<std::string>& selected_flags() const { return selected_flags_; }
    bool visible() const { return visible_; }
    QFrame* frame() const { return frame_.data(); }
    // Null for a flag the slot does not have.
    QPushButton* button(std::string_view flag) const;
    Tooltip* tooltip(std::string_view flag) const;

private:
    struct Look {
        std::string_view fg;
        std::string_view hover;
        std::string_view text;
        bool operator==(const Look&) const = default;
    };
    struct Toggle {
        const ExclusionToggle* config;
        QPointer<QPushButton> button;
        QPointer<Tooltip> tooltip;
        Look look;
    };

    void on_click(const std::string& flag);
    // A tooltip with `text` on the toggle's button, unless `text` has no translation.
    void attach_tooltip(Toggle& toggle, const std::string& text);
    static void apply_look(QPushButton& button, const Look& look);

    QPointer<QWidget> action_row_;
    std::string slot_name_;
    ToggleCallback on_toggle_;
    Translator tr_;
    QPointer<QFrame> frame_;
    std::map<std::string, Toggle, std::less<>> toggles_;
    std::set<std::string> selected_flags_;
    bool visible_ = false;
};

}  // namespace quelvar::ui
