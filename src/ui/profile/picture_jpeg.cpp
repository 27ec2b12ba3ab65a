// The work a JPEG's scans cost its decoder, read from its markers before it is decoded.
#include <algorithm>
#include <string_view>
#include <vector>

#include "ui/profile/picture_checks.h"

namespace quelvar::ui::profile::picture_checks {

namespace {

unsigned byte_at(std::string_view all, std::size_t at) { return static_cast<unsigned char>(all[at]); }

unsigned two_bytes(std::string_view all, std::size_t at) { return (byte_at(all, at) << 8) | byte_at(all, at + 1); }

// A frame's component: its id and the blocks it has, its sampling factors times the frame's
// units of blocks (MCUs), as the decoder lays them out.
struct Component {
    unsigned id = 0;
    qint64 blocks = 0;
};

// A frame header (any SOF marker): its size and the blocks of each component.
struct Frame {
    QSize size;
    std::vector<Component> components;
};

Frame read_frame(std::string_view segment) {
    Frame frame;
    if (segment.size() < 6) return frame;
    const qint64 height = two_bytes(segment, 1);
    const qint64 width = two_bytes(segment, 3);
    frame.size = QSize(static_cast<int>(width), static_cast<int>(height));
    const unsigned count = byte_at(segment, 5);
    if (segment.size() < 6 + 3 * std::size_t(count)) return frame;
    qint64 most_across = 1;
    qint64 most_down = 1;
    for (unsigned i = 0; i < count; ++i) {
        const unsigned factors = byte_at(segment, 6 + 3 * i + 1);
        most_across = std::max<qint64>(most_across, factors >> 4);
        most_down = std::max<qint64>(most_down, factors & 15);
    }
    const qint64 units_across = (width + 8 * most_across - 1) / (8 * most_across);
    const qint64 units_down = (height + 8 * most_down - 1) / (8 * most_down);
    for (unsigned i = 0; i < count; ++i) {
        const unsigned factors = byte_at(segment, 6 + 3 * i + 1);
        frame.components.push_back(
            {byte_at(segment, 6 + 3 * i), units_across * (factors >> 4) * units_down * (factors & 15)});
    }
    return frame;
}

// The blocks a scan header's components have in `frame`.
qint64 scan_blocks(std::string_view segment, const Frame& frame) {
    if (segment.empty()) return 0;
    const unsigned count = byte_at(segment, 0);
    qint64 blocks = 0;
    for (unsigned i = 0; i < count && 1 + 2 * std::size_t(i) < segment.size(); ++i) {
        const unsigned id = byte_at(segment, 1 + 2 * i);
        for (const Component& component : frame.components)
            if (component.id == id) blocks += component.blocks;
    }
    return blocks;
}

// A byte of a sequential scan's data costs its decoder about a quarter of a block pass; a byte
// of a progressive scan's about one (each coefficient is refined bit by bit).
constexpr qint64 SEQUENTIAL_BYTES_PER_BLOCK_PASS = 4;

bool frame_marker(unsigned code) {
    return code >= 0xc0 && code <= 0xcf && code != 0xc4 && code != 0xc8 && code != 0xcc;
}

}  // namespace

// Markers are found as the decoder's reader finds them: stray bytes before a marker and 0xFF
// fill bytes are passed over, 0xFF00 (a stuffed 0xFF of scan data) and the restart markers
// belong to the scan, and each other segment is passed by its length, so a marker inside
// metadata (an embedded thumbnail's) is not counted. The decoder stops at the end marker.
JpegWork jpeg_work(const QByteArray& bytes) {
    const std::string_view all(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    JpegWork work;
    Frame frame;
    std::size_t at = 2;
    // Where the entropy-coded data of the scan read last begins; its end is the next marker
    // that is not its own.
    std::size_t data_from = std::string_view::npos;
    bool progressive = false;
    const auto end_data = [&](std::size_t marker) {
        if (data_from == std::string_view::npos) return;
        work.block_passes += static_cast<qint64>(marker - std::min(marker, data_from)) /
                             (progressive ? 1 : SEQUENTIAL_BYTES_PER_BLOCK_PASS);
        data_from = std::string_view::npos;
    };
    while (work.scans <= MAX_JPEG_SCANS) {
        at = all.find('\xff', at);
        if (at == std::string_view::npos) {
            end_data(all.size());
            break;
        }
        const std::size_t marker = at;
        while (at < all.size() && all[at] == '\xff') ++at;
        if (at >= all.size()) break;
        const unsigned code = byte_at(all, at++);
        if (code == 0x00 || code == 0x01 || (code >= 0xd0 && code <= 0xd7)) continue;
        end_data(marker);
        // The end of the picture; a second start is an error to the decoder.
        if (code == 0xd9 || code == 0xd8 || at + 2 > all.size()) break;
        const std::size_t length = two_bytes(all, at);
        if (length < 2) break;
        const std::string_view segment = all.substr(at + 2, length - 2);
        if (frame_marker(code) && frame.components.empty()) {
            // Progressive frames: SOF2, SOF6, SOF10, SOF14.
            progressive = (code & 3) == 2;
            frame = read_frame(segment);
            work.size = frame.size;
            // The last pass turns every block of the picture into pixels.
            for (const Component& component : frame.components) work.block_passes += component.blocks;
        }
        at += length;
        if (code == 0xda) {
            ++work.scans;
            work.block_passes += scan_blocks(segment, frame);
            data_from = at;
        }
    }
    return work;
}

// A decoder works through every block of a scan's components for each scan, however few bytes
// the scan holds, so a picture's decoding grows with its scans times its blocks: a hundred scans
// of a 4096 square picture take over a second, a thousand of a 1448 square icon two. libjpeg's
// progressive script writes 10 scans for a colour picture (6 for grey, 18 for four channels),
// each component in 4 to 6 of them; the report that made the attack known (libjpeg-turbo and
// Mozilla, 2016) sees no real picture needing more than 100 scans.
std::string jpeg_work_refusal(const QByteArray& bytes, qint64 max_block_passes) {
    const JpegWork work = jpeg_work(bytes);
    if (work.scans > MAX_JPEG_SCANS) return "image has more than " + std::to_string(MAX_JPEG_SCANS) + " scans";
    if (work.block_passes > max_block_passes) {
        return "image scans take more than " + std::to_string(max_block_passes) + " block passes for " +
               std::to_string(work.size.width()) + "x" + std::to_string(work.size.height()) + ": " +
               std::to_string(work.block_passes) + " in " + std::to_string(work.scans) + " scans";
    }
    return {};
}

}  // namespace quelvar::ui::profile::picture_checks
