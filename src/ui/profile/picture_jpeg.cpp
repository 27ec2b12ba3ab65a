// The work a JPEG's scans cost its decoder, read from its markers before it is decoded, and the
// JPEG rebuilt from the segments its decoder needs.
#include <algorithm>
#include <cstring>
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

// Frames of arithmetic coding: SOF9 to SOF15.
bool arithmetic_frame(unsigned code) { return frame_marker(code) && code >= 0xc9; }

// The segments the reader passes over or keeps as metadata (its comments, Exif, colour profiles,
// each kept in a list it walks to its end for every one added): the application segments (APPn)
// and comments.
bool metadata_marker(unsigned code) { return (code >= 0xe0 && code <= 0xef) || code == 0xfe; }

// The segments the reader passes over whatever they hold: metadata and the number of lines
// (DNL). One whose length is below two is read as none at all, and the reader goes on after
// it; any other is an error to the decoder.
bool passed_over(unsigned code) { return metadata_marker(code) || code == 0xdc; }

// The APP0 of JFIF and Adobe's APP14, as the decoder takes them: JFIF's tells a three-component
// picture is YCbCr whatever its component ids; Adobe's transform whether three components are
// YCbCr or RGB and four YCCK or CMYK. Both are read up to the first scan, where the decoder
// settles the picture's colours; Adobe's last one there is the one that counts.
bool jfif_segment(unsigned code, std::string_view segment) {
    return code == 0xe0 && segment.size() >= 14 && segment.substr(0, 5) == std::string_view("JFIF\0", 5);
}
bool adobe_segment(unsigned code, std::string_view segment) {
    return code == 0xee && segment.size() >= 12 && segment.substr(0, 5) == "Adobe";
}

// What the walk below hands the decoder, when asked: the start marker, JFIF's and Adobe's
// segments where they tell the colours, then every other segment and the scans' data as they
// come, to the end marker.
struct Handed {
    QByteArray jfif;
    QByteArray adobe;
    // As long as the whole file, which what is handed never passes, filled from `rest_end` on.
    QByteArray rest;
    char* rest_end = nullptr;
};

void append(QByteArray& out, std::string_view bytes) { out.append(bytes.data(), static_cast<qsizetype>(bytes.size())); }

void append(Handed& handed, std::string_view bytes) {
    if (bytes.empty()) return;
    std::memcpy(handed.rest_end, bytes.data(), bytes.size());
    handed.rest_end += bytes.size();
}

// Appends a segment as the decoder is handed it: its marker, without fill bytes before it, its
// length and data.
template <typename Out>
void append_segment(Out& out, unsigned code, std::string_view length_and_data) {
    const char marker[] = {'\xff', static_cast<char>(code)};
    append(out, std::string_view(marker, 2));
    append(out, length_and_data);
}

// Hands the decoder a segment (its length and data) it needs: any but metadata, and JFIF's
// and Adobe's where they tell the colours, `before_scans`. The decoder reads those two only
// as flags, wherever they stand before the first scan.
void hand(Handed& handed, unsigned code, std::string_view length_and_data, bool before_scans) {
    const std::string_view segment = length_and_data.substr(std::min<std::size_t>(2, length_and_data.size()));
    if (!metadata_marker(code)) {
        append_segment(handed, code, length_and_data);
    } else if (before_scans && handed.jfif.isEmpty() && jfif_segment(code, segment)) {
        append_segment(handed.jfif, code, length_and_data);
    } else if (before_scans && adobe_segment(code, segment)) {
        handed.adobe.clear();
        append_segment(handed.adobe, code, length_and_data);
    }
}

// Markers are found as the decoder's reader finds them: stray bytes before a marker and 0xFF
// fill bytes are passed over, 0xFF00 (a stuffed 0xFF of scan data) and the restart markers
// belong to the scan, and each other segment is passed by its length, so a marker inside
// metadata (an embedded thumbnail's) is not counted. The decoder stops at the end marker.
JpegWork walk(std::string_view all, Handed* handed) {
    JpegWork work;
    Frame frame;
    bool framed = false;
    std::size_t at = 2;
    // Where the entropy-coded data of the scan read last begins; its end is the next marker
    // that is not its own.
    std::size_t data_from = std::string_view::npos;
    bool progressive = false;
    const auto end_data = [&](std::size_t marker) {
        if (data_from == std::string_view::npos) return;
        const std::size_t from = std::min(marker, data_from);
        work.block_passes += static_cast<qint64>(marker - from) / (progressive ? 1 : SEQUENTIAL_BYTES_PER_BLOCK_PASS);
        if (handed) append(*handed, all.substr(from, marker - from));
        data_from = std::string_view::npos;
    };
    // The rest from `marker` on, as it stands: the decoder stops at it with an error, or at
    // the end of the bytes.
    const auto hand_the_rest = [&](std::size_t marker) {
        if (handed) append(*handed, all.substr(std::min(marker, all.size())));
    };
    while (work.scans <= MAX_JPEG_SCANS) {
        at = all.find('\xff', at);
        if (at == std::string_view::npos) {
            end_data(all.size());
            break;
        }
        const std::size_t marker = at;
        while (at < all.size() && all[at] == '\xff') ++at;
        if (at >= all.size()) {
            end_data(marker);
            break;
        }
        const unsigned code = byte_at(all, at++);
        if (code == 0x00 || code == 0x01 || (code >= 0xd0 && code <= 0xd7)) continue;
        end_data(marker);
        // The end of the picture; a second start is an error to the decoder.
        if (code == 0xd9 || code == 0xd8) {
            if (handed) append_segment(*handed, code, {});
            break;
        }
        if (at + 2 > all.size()) {
            hand_the_rest(marker);
            break;
        }
        ++work.segments;
        const std::size_t length = two_bytes(all, at);
        if (length < 2) {
            if (passed_over(code)) {
                at += 2;
                continue;
            }
            hand_the_rest(marker);
            break;
        }
        const std::string_view segment = all.substr(at + 2, length - 2);
        if (frame_marker(code) && !framed) {
            framed = true;
            work.arithmetic = arithmetic_frame(code);
            // Progressive frames: SOF2, SOF6, SOF10, SOF14.
            progressive = (code & 3) == 2;
            frame = read_frame(segment);
            work.size = frame.size;
            // The last pass turns every block of the picture into pixels.
            for (const Component& component : frame.components) work.block_passes += component.blocks;
        }
        if (handed) hand(*handed, code, all.substr(at, length), work.scans == 0);
        at += length;
        if (code == 0xda) {
            ++work.scans;
            work.block_passes += scan_blocks(segment, frame);
            data_from = at;
        }
    }
    // Each segment costs the walk, and the decoder one it is handed, less than a block pass (a
    // table in about 50 ns here), so a file of nothing but segments costs what its size allows.
    work.block_passes += work.segments;
    return work;
}

}  // namespace

JpegWork jpeg_work(const QByteArray& bytes) {
    return walk(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), nullptr);
}

// The reader keeps every comment and application segment in a list it walks to its end for each
// one it adds, so tens of thousands of small ones cost seconds (a 2 MiB icon of comments over a
// minute); it is handed none of them. Qt's reader takes from them only what the pixels are not
// made of: the text, the Exif orientation (not applied: the picture is read as it is stored),
// the colour profile (named, not applied), the density.
PreparedJpeg prepare_jpeg(const QByteArray& bytes) {
    const std::string_view all(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    Handed handed;
    handed.rest.resize(bytes.size());
    handed.rest_end = handed.rest.data();
    PreparedJpeg prepared;
    prepared.work = walk(all, &handed);
    handed.rest.truncate(handed.rest_end - handed.rest.constData());
    prepared.bytes.reserve(2 + handed.jfif.size() + handed.adobe.size() + handed.rest.size());
    prepared.bytes.append(bytes.left(2));
    prepared.bytes.append(handed.jfif);
    prepared.bytes.append(handed.adobe);
    prepared.bytes.append(handed.rest);
    return prepared;
}

// A decoder works through every block of a scan's components for each scan, however few bytes
// the scan holds, so a picture's decoding grows with its scans times its blocks: a hundred scans
// of a 4096 square picture take over a second, a thousand of a 1448 square icon two. libjpeg's
// progressive script writes 10 scans for a colour picture (6 for grey, 18 for four channels),
// each component in 4 to 6 of them; the report that made the attack known (libjpeg-turbo and
// Mozilla, 2016) sees no real picture needing more than 100 scans.
//
// Arithmetic coding costs its decoder ten to fifteen times what Huffman coding does for the same
// bytes (a 4096 square picture within the bounds above, seconds). No camera writes it, few
// programs do, and the common browsers do not decode it, so a channel cannot serve its icon so.
std::string jpeg_work_refusal(const JpegWork& work, qint64 max_block_passes) {
    if (work.arithmetic) return "image format not decoded: arithmetic-coded JPEG (only PNG and Huffman-coded JPEG are)";
    if (work.scans > MAX_JPEG_SCANS) return "image has more than " + std::to_string(MAX_JPEG_SCANS) + " scans";
    if (work.block_passes > max_block_passes) {
        return "image scans take more than " + std::to_string(max_block_passes) + " block passes for " +
               std::to_string(work.size.width()) + "x" + std::to_string(work.size.height()) + ": " +
               std::to_string(work.block_passes) + " in " + std::to_string(work.scans) + " scans";
    }
    return {};
}

}  // namespace quelvar::ui::profile::picture_checks
