#pragma once
// Pictures fitted to the box they are shown at, kept on disk between runs. Every start shows the
// same lesson picture in the same box as the run before, and decoding and shrinking it again
// costs more than building the rest of its screen. One picture is kept per slot, the last one
// made for it.
//
// A kept picture counts only for the same source file (path, size, modification and change
// times, inode), the same fit (`recipe`), the same program file and the same Qt; a kept file
// that is anything else, cut short, grown, or not a regular file is a miss, and the picture is
// made again from its source and kept in its place.
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include <QImage>
#include <QString>

namespace quelvar::ui::profile {

// Where kept pictures go; empty (as until the program sets it) keeps none.
void set_kept_picture_folder(std::filesystem::path folder);
std::filesystem::path kept_picture_folder();

// The kept picture of `slot` when it was made from `source` by `recipe`; else what `make` makes,
// kept for the next run when it is a picture. A missing or unreadable source is never answered
// from the store: `make` decides what then shows. A slot is letters, digits and underscores (any
// other keeps nothing).
std::optional<QImage> kept_or_made(std::string_view slot, const QString& source, std::string_view recipe,
                                   const std::function<std::optional<QImage>()>& make);

// The same for a picture made from another in memory: kept for as long as `input` holds the same
// pixels (told by their size, format and a checksum).
std::optional<QImage> kept_or_made_from_pixels(std::string_view slot, const QImage& input, std::string_view recipe,
                                               const std::function<std::optional<QImage>()>& make);

// The file a slot's picture is kept in (for the tests that spoil it).
std::filesystem::path kept_picture_file(std::string_view slot);

}  // namespace quelvar::ui::profile
