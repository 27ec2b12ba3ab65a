#pragma once
// The pictures of the demo game install's content, as a real install has them: a car's skin
// preview (the car from the side in a studio), a track layout's preview (the circuit in its
// landscape) and its outline (the circuit's line on transparency). Each is drawn from the id
// alone, so the same id gives the same picture and different ids different ones.
#include <cstdint>
#include <string_view>

#include <QImage>

namespace quelvar::pictures {

// The preview slot's shape (206 x 120) at a size that keeps the whole demo small.
inline constexpr int kDemoPictureWidth = 344;
inline constexpr int kDemoPictureHeight = 200;

// A seed that differs from id to id (FNV-1a over the id's bytes).
std::uint32_t id_seed(std::string_view id);

QImage draw_car_preview(std::string_view car_id);
// `layout` empty for the track's own layout.
QImage draw_track_preview(std::string_view track_id, std::string_view layout);
QImage draw_track_outline(std::string_view track_id, std::string_view layout);

}  // namespace quelvar::pictures
