/*
 * Ties the shared preview panel to the tournament screen by handing its base class a fixed set of
 * object names, together with the parent and the translator.
 */
#pragma once
// The tournament screen's preview panel: the shared panel under the tournament's object names.
#include "ui/screens/tournament/object_names_slots.h"
#include "ui/widgets/preview_panel.h"

namespace quelvar::ui::tournament {

using ui::PreviewSlotView;
using ui::SaveButtonView;

// The names are matched by position, so their order has to follow PreviewPanelNames; the {} keeps
// the later names in their places.
inline constexpr PreviewPanelNames PREVIEW_PANEL_NAMES{
    names::PREVIEW_PANEL,       names::PREVIEW_TITLE,       names::PREVIEW_BODY,
    names::PREVIEW_ROW,         names::PREVIEW_COMMENT,     names::ACTION_ROW_CELL,
    {},                         names::SLOT_CARD_PREFIX,    names::SLOT_TITLE_PREFIX,
    names::SLOT_PICTURE_PREFIX, names::SLOT_ACTIONS_PREFIX, names::SAVE_BUTTON_PREFIX,
    names::SAVE_BORDER_PREFIX};

class PreviewPanel : public ui::PreviewPanel {
public:
    explicit PreviewPanel(QWidget* parent = nullptr, Translator tr = {})
        : ui::PreviewPanel(parent, PREVIEW_PANEL_NAMES, std::move(tr)) {}
};

}  // namespace quelvar::ui::tournament
