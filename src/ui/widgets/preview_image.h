#pragma once
// The bitmaps a preview slot shows: a picture fitted and cropped to the slot, or the dark tile
// with the drawn value's text centred on it, and the frames of the spinner animation. Each is
// rendered at the slot's display size times the render scale, in device pixels, and carries
// the device pixel ratio that makes Qt show it one to one (preview_slot.h). Nothing is kept
// between calls. Main thread; needs a QGuiApplication.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <nlohmann/json.hpp>

#include "services/selection/preview_lookup.h"

namespace quelvar::ui {

// Tile texts of up to this many characters are drawn large.
inline constexpr int PREVIEW_TEXT_SHORT_LENGTH = 8;
inline constexpr int PREVIEW_TEXT_LARGE_SIZE = 18;
inline constexpr int PREVIEW_TEXT_SMALL_SIZE = 12;
// A tile shows at most this many characters of its text.
inline constexpr int PREVIEW_TEXT_MAX_LENGTH = 32;
// Layout pixels a tile's text keeps clear on either side.
inline constexpr int PREVIEW_TEXT_SIDE_MARGIN = 6;

using PreviewLog = std::function<void(const std::string& line)>;

// The bitmap's pixels for a size in layout pixels: each side times the render scale, halves to
// even, at least 1.
QSize preview_render_size(QSizeF size, double render_scale);
// The tile text's pixel size: 18 for a text of at most 8 characters, else 12, times the render
// scale (halves to even, at least 1).
int preview_text_pixel_size(const QString& text, double render_scale);

// The line a text tile `width` device pixels wide shows for `text` at `render_scale`: at most
// PREVIEW_TEXT_MAX_LENGTH characters, and within the tile's side margins; whatever is cut
// ends in "…". The tile's size comes from the whole text, as preview_text_pixel_size says.
QString preview_tile_text(const QString& text, int width, double render_scale);
// The same for a tile of the display size at the current render scale.
QString preview_tile_text(const QString& text);

// `source` scaled smoothly to fill `target` exactly, the centred part with the target's aspect
// kept and the rest cut away; transparency stays.
QImage fit_and_crop(const QImage& source, QSize target);

// The slot image of `size` (the display size when absent): the picture at `source_path`
// fitted to it, or the dark tile when there is none or it cannot be read (then one line
// "CTk preview load failed: <reason>" goes to `log_callback`), with `center_text`, when not
// empty, drawn over it. A null pixmap without a GUI application.
QPixmap make_preview_image(const std::optional<std::filesystem::path>& source_path = std::nullopt,
                           const QString& center_text = {}, std::optional<QSizeF> size = std::nullopt,
                           const PreviewLog& log_callback = {});

// The image of the render key selection::resolve_preview_render gives for the slot.
QPixmap build_preview_image(const selection::PreviewFolders& folders, const nlohmann::ordered_json& selection,
                            std::string_view slot_name, std::string_view display_text,
                            std::optional<QSizeF> size = std::nullopt, const PreviewLog& log_callback = {});

// Every frame of the animated picture, each fitted to the slot as make_preview_image fits a
// picture; a file that cannot be read gives the frames decoded until then (possibly none).
std::vector<QPixmap> load_spinner_frames(const std::filesystem::path& gif_path,
                                         std::optional<QSizeF> size = std::nullopt);

}  // namespace quelvar::ui
