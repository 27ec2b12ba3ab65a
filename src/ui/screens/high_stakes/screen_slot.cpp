/*
 * Builds one slot card and gives its parts this screen's names. The shared builder makes the
 * widgets first, the renaming follows, and the exclusion controls are then attached to the
 * finished action row. The caller owns the returned struct.
 */
#include "ui/screens/high_stakes/screen_slot.h"

#include <QFrame>
#include <QLabel>

#include "ui/foundation/qt_text.h"
#include "ui/screens/high_stakes/object_names.h"

namespace quelvar::ui::high_stakes {

namespace screen_slot_detail {

// Gives a widget styled by its object name a new name, its look kept.
void rename_styled(QWidget& widget, const std::string& name) {
    // Read before the rename, since the old name is what the sheet's selectors still contain. The
    // widget needs a non-empty name here: with an empty one, every '#' in the sheet would match,
    // colour codes included.
    const QString old_name = widget.objectName();
    QString sheet = widget.styleSheet();
    sheet.replace(QLatin1Char('#') + old_name, QLatin1Char('#') + qs(name));
    widget.setObjectName(qs(name));
    // Set after the new name, so Qt evaluates the updated selectors against a widget that already
    // matches them.
    widget.setStyleSheet(sheet);
}

}  // namespace screen_slot_detail

std::unique_ptr<ScreenSlot> make_screen_slot(QWidget* slots_row, int column_index, const std::string& slot_name,
                                             const Translator& tr, SlotExclusionControls::ToggleCallback on_toggle) {
    auto slot = std::make_unique<ScreenSlot>();
    slot->name = slot_name;
    slot->widgets = build_slot_widgets(slots_row, column_index);
    screen_slot_detail::rename_styled(*slot->widgets.slot, names::keyed(names::SLOT_CARD_PREFIX, slot_name));
    screen_slot_detail::rename_styled(*slot->widgets.action_row, names::keyed(names::SLOT_ACTIONS_PREFIX, slot_name));
    // The two labels get a plain rename, which leaves their style sheets untouched.
    slot->widgets.title_label->setObjectName(qs(names::keyed(names::SLOT_TITLE_PREFIX, slot_name)));
    slot->widgets.image_label->setObjectName(qs(names::keyed(names::SLOT_PICTURE_PREFIX, slot_name)));
    slot->exclusions =
        std::make_unique<SlotExclusionControls>(slot->widgets.action_row, slot_name, std::move(on_toggle), tr);
    return slot;
}

}  // namespace quelvar::ui::high_stakes
