#pragma once
// The pictures of a screen's preview slots: the model refresh's per-slot cache, which renders a
// card only when what it shows changes (the picture file, the text drawn into it, the UI scale),
// and the four setters the slot reveal draws a screen through. Main thread only.
#include <cstddef>
#include <functional>
#include <map>
#include <string>

#include <QPixmap>
#include <QString>

#include <nlohmann/json.hpp>

#include "app/hub/state/spin_state.h"
#include "services/selection/preview_lookup.h"

namespace quelvar::app {

class QuelvarApp;

// What a slot's rendered picture is kept under.
struct PreviewPictureKey {
    selection::PreviewRenderKey render;
    double render_scale = 1.0;
    bool operator==(const PreviewPictureKey&) const = default;
};

// The game's folder and the program's assets, where slot pictures are looked up.
selection::PreviewFolders preview_folders(const QuelvarApp& app);

class SlotPictureCache {
public:
    explicit SlotPictureCache(const QuelvarApp& app) : app_(app) {}

    // The card of `slot_name` for the draw `selection` and its display text: the one rendered
    // last for the slot when its render key is the same, else a fresh render kept in its place.
    QPixmap picture(const std::string& slot_name, const nlohmann::ordered_json& selection,
                    const std::string& display_text);
    // Cards rendered since construction (cache misses).
    std::size_t renders() const { return renders_; }

private:
    struct Entry {
        PreviewPictureKey key;
        QPixmap image;
    };
    const QuelvarApp& app_;
    std::map<std::string, Entry> entries_;
    std::size_t renders_ = 0;
};

// What a screen's slot drawing needs; a slot name it does not know must do nothing.
struct SlotDrawing {
    std::function<void(const std::string& slot_name, const QPixmap& picture)> set_picture;
    std::function<void(const std::string& slot_name, const QString& title)> set_title;
};

// The reveal's setters over `drawing`: a text frame rendered without a picture, a ready frame
// shown as it is, a drawn name as the title, and the slot's result (its title only when the draw
// holds a value for the slot). The caches are not touched: the next model refresh compares again.
state::PreviewSlotOperations preview_slot_operations(const QuelvarApp& app, SlotDrawing drawing);

}  // namespace quelvar::app
