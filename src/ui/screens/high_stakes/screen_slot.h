#pragma once
// One slot card of the high-stakes screen: the shared card (title, picture, action row) with
// the screen's object names, and its exclusion toggles in the action row. Main thread only.
#include <memory>
#include <string>

#include "ui/foundation/messagebox_dialog.h"
#include "ui/widgets/preview_slot.h"
#include "ui/widgets/slot_exclusion_controls.h"

namespace quelvar::ui::high_stakes {

struct ScreenSlot {
    std::string name;
    PreviewSlotWidgets widgets;
    std::unique_ptr<SlotExclusionControls> exclusions;
};

// The card of `slot_name` in column `column_index` of `slots_row`, its toggles hidden.
std::unique_ptr<ScreenSlot> make_screen_slot(QWidget* slots_row, int column_index, const std::string& slot_name,
                                             const Translator& tr, SlotExclusionControls::ToggleCallback on_toggle);

}  // namespace quelvar::ui::high_stakes
