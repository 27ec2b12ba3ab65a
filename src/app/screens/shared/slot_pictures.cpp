/*
 * Renders slot cards along two paths: the cache compares render keys and reuses a slot's last
 * pixmap, while the reveal's setters send pictures and titles straight to a screen's drawing
 * callbacks. Both look pictures up in the same folders, but the setters leave the cache's entries
 * alone.
 */
#include "app/screens/shared/slot_pictures.h"

#include "app/hub/quelvar_app.h"
#include "config/config.h"
#include "ui/widgets/preview_image.h"
#include "ui/widgets/preview_slot.h"

namespace quelvar::app {

selection::PreviewFolders preview_folders(const QuelvarApp& app) {
    return {app.cfg().AC_PATH, app.cfg().APP_ASSETS_DIR};
}

QPixmap SlotPictureCache::picture(const std::string& slot_name, const nlohmann::ordered_json& selection,
                                  const std::string& display_text) {
    const selection::PreviewRenderKey render =
        selection::resolve_preview_render(preview_folders(app_), selection, slot_name, display_text);
    // The scale is part of the key, so a change of UI scale misses even when picture and text are
    // the same.
    const PreviewPictureKey key{render, ui::get_render_scale()};
    const auto cached = entries_.find(slot_name);
    // One entry is kept per slot, so a slot that goes from A to B and back to A renders three
    // times.
    if (cached != entries_.end() && cached->second.key == key) return cached->second.image;
    QPixmap image = ui::make_preview_image(render.source_path, QString::fromStdString(render.center_text),
                                           std::nullopt, [this](const std::string& line) { app_.log_event(line); });
    ++renders_;
    entries_[slot_name] = {key, image};
    return image;
}

// Each setter keeps its own copy of `drawing`, but the result setter holds the app by reference,
// so the app must outlive the returned operations.
state::PreviewSlotOperations preview_slot_operations(const QuelvarApp& app, SlotDrawing drawing) {
    state::PreviewSlotOperations operations;
    operations.set_preview_slot_image = [drawing](const std::string& slot, const QPixmap& image) {
        drawing.set_picture(slot, image);
    };
    operations.set_preview_slot_text = [drawing](const std::string& slot, const std::string& text) {
        drawing.set_picture(slot, ui::make_preview_image(std::nullopt, QString::fromStdString(text)));
    };
    operations.set_preview_slot_title = [drawing](const std::string& slot, const std::string& text) {
        drawing.set_title(slot, QString::fromStdString(text));
    };
    operations.set_preview_slot_result = [&app, drawing](const std::string& slot, const nlohmann::ordered_json& selection,
                                                          const std::string& text) {
        const nlohmann::ordered_json drawn = selection.is_object() ? selection : nlohmann::ordered_json::object();
        // An empty title clears the name an earlier frame may have left when the draw has no value
        // for the slot.
        drawing.set_title(slot, selection::preview_slot_has_value(drawn, slot) ? QString::fromStdString(text) : QString());
        drawing.set_picture(slot, ui::build_preview_image(preview_folders(app), drawn, slot, text, std::nullopt,
                                                          [&app](const std::string& line) { app.log_event(line); }));
    };
    return operations;
}

}  // namespace quelvar::app
