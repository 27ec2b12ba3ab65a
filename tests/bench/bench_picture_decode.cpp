// One decode of each named picture file as the program reads a picture, printing its size or why
// it was refused; timed from outside (for instance /usr/bin/time -v) over hostile pictures.
// `--icon` decodes the files after it as channel icons.
//
// `--cases [--before] [--only TEXT]` builds the worst pictures of each hostile kind within the caps instead
// (compressed text chunks, a container holding a PNG bomb, other formats, image data after
// empty or the largest deflate blocks, slow literals, JPEG scans over a large picture), decodes
// each as a file and as bytes held, and prints the processor time of the slower of the two
// (the process's, all threads: the smooth scaling of an icon runs on Qt's pool) against its
// bound, 1 s for a preview and 0.3 s for an icon. `--before` adds what Qt's own reader costs
// over the same bytes, by its content and with no bound of ours (minutes for some); `--only`
// keeps the cases whose name holds TEXT. It ends with the worst processor time as a preview
// (icon cases decoded as previews too) and as an icon, and the decoding of the largest 16-bit
// interlaced picture still decoded over plain Qt's reading of the same file (medians of five,
// the two alternating). Then, for 16-bit RGB pictures of noise at the row cap (3,344 square and
// 4,096 x 2,730) with a transparent colour, one of their own pixels', against the same files
// without it: the processor time of a decoding (the median of the ratios of rounds alternating
// the two in this process) and the peak resident memory of a process that decodes the picture once (medians of
// processes alternating the two), the larger ratio of the two sizes:
//   keyed 16-bit RGB at the row cap over the same without X
//   keyed 16-bit RGB peak memory over the same without X
// `--peak FILE` decodes FILE once, as those processes do, and prints its peak.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QString>

#include "alternated_runs.h"
#include "fixtures/hostile_pictures.h"
#include "fixtures/temp_dir.h"
#include "ui/profile/picture_checks.h"
#include "ui/profile/profile_images.h"

namespace {

namespace images = quelvar::ui::profile;
namespace hp = quelvar::testing;
namespace checks = quelvar::ui::profile::picture_checks;
using images::PictureUse;

double cpu_seconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

struct Case {
    std::string name;
    PictureUse use;
    std::function<QByteArray()> make;
};

QImage flat(int side, QImage::Format format = QImage::Format_RGBA8888) {
    QImage image(side, side, format);
    image.fill(QColor(30, 90, 160));
    return image;
}

QImage noise(int side) {
    QImage image(side, side, QImage::Format_RGB32);
    quint32 state = 7;
    for (int y = 0; y < side; ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < side; ++x) line[x] = (state = state * 1664525u + 1013904223u);
    }
    return image;
}

// The rows of a `side` square RGBA picture of `pixel_bytes` as zlib streams them with literals
// alone: one bit each for zeros, the slowest deflate data there is per byte inflated.
QByteArray literal_rows(int side, int pixel_bytes) {
    return hp::deflated(QByteArray(qsizetype(side) * (qsizetype(side) * pixel_bytes + 1), '\0'), 15, Z_HUFFMAN_ONLY);
}

// A progressive JPEG of `image` whose last scan is repeated while its block passes keep to
// `passes` and its size to 32 MiB.
QByteArray most_scans_within(const QImage& image, qint64 passes) {
    const QByteArray ten = hp::progressive_jpeg(image);
    int copies = 0;
    while (copies < 90) {
        const QByteArray next = hp::jpeg_repeating_last_scan(ten, copies + 1);
        if (checks::jpeg_work(next).block_passes > passes || next.size() > (32 << 20)) break;
        ++copies;
    }
    return hp::jpeg_repeating_last_scan(ten, copies);
}

// A sequential JPEG of `image` at the best quality that keeps to `most` bytes and `passes`.
QByteArray jpeg_of_size(const QImage& image, qsizetype most, qint64 passes) {
    for (int quality = 100; quality > 10; quality -= 5) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "JPEG");
        writer.setQuality(quality);
        writer.write(image);
        if (bytes.size() <= most && checks::jpeg_work(bytes).block_passes <= passes) return bytes;
    }
    return {};
}

// `image` as libjpeg writes it in `coding`, at the best quality that keeps to `most` bytes and
// `passes`.
QByteArray libjpeg_within(const QImage& image, hp::JpegCoding coding, qsizetype most, qint64 passes) {
    for (coding.quality = 100; coding.quality > 10; coding.quality -= 5) {
        const QByteArray bytes = hp::libjpeg_written(image, coding);
        if (bytes.size() <= most && checks::jpeg_work(bytes).block_passes <= passes) return bytes;
    }
    return {};
}

// A 64 square JPEG of noise as Qt writes it, for segments around it.
QByteArray small_jpeg() { return hp::picture_as(noise(64), "JPEG"); }

qint64 allowed_blocks(int side, int depth = 8) {
    return checks::allowed_deflate_blocks(
        *checks::png_layout(hp::png_over_stream(side, side, {}, false, 0, depth), qint64(1) << 40));
}

// A 64 square RGB PNG of noise, for the chunks repeated before its image data.
QByteArray small_rgb_png() { return hp::picture_as(noise(64), "PNG"); }

// The case whose decoding is set against plain Qt's reading of the same file: the largest 16-bit
// interlaced picture still decoded (the 4096 square one is refused by the row cap).
const char* const SIXTEEN_BIT_INTERLACED = "16-bit grey+alpha interlaced 2896 square, Paeth over noise, preview";

std::vector<Case> cases() {
    const qint64 MiB = 1 << 20;
    return {
        {"999 zTXt chunks of 7 MiB, 64 square preview", PictureUse::any,
         [=] {
             return hp::png_inserting(hp::picture_as(flat(64), "PNG"), hp::compressed_chunks("zTXt", 999, 7 * MiB), {});
         }},
        {"999 iTXt chunks of 7 MiB after the image data, preview", PictureUse::any,
         [=] {
             return hp::png_inserting(hp::picture_as(flat(64), "PNG"), {}, hp::compressed_chunks("iTXt", 999, 7 * MiB));
         }},
        {"286 zTXt chunks in a 2 MiB icon", PictureUse::icon,
         [=] {
             return hp::png_inserting(hp::picture_as(flat(64), "PNG"), hp::compressed_chunks("zTXt", 286, 7 * MiB), {});
         }},
        {"ICO holding a 4096 square PNG bomb, preview", PictureUse::any,
         [=] {
             return hp::ico_holding(
                 hp::png_over_stream(4096, 4096, hp::data_inflating_past_rows(4096, 4096, 1024 * MiB)));
         }},
        {"BMP 4096 square, preview", PictureUse::any,
         [] { return hp::picture_as(flat(4096, QImage::Format_RGB32), "BMP"); }},
        {"PPM 2048 square, preview", PictureUse::any,
         [] { return hp::picture_as(flat(2048, QImage::Format_RGB32), "PPM"); }},
        {"XPM 512 square, preview", PictureUse::any, [] { return hp::picture_as(noise(512), "XPM"); }},
        {"2.9 million empty dynamic blocks, 4096 square preview", PictureUse::any,
         [] { return hp::png_over_stream(4096, 4096, hp::data_after_empty_blocks(4096, 4096, 2900000)); }},
        {"2.9 million empty dynamic blocks, 1448 square 16-bit icon", PictureUse::icon,
         [] {
             return hp::png_over_stream(1448, 1448, hp::data_after_empty_blocks(1448, 1448, 2900000, false, 8), false,
                                        0, 16);
         }},
        {"largest dynamic blocks up to the bound, 4096 square preview", PictureUse::any,
         [] {
             return hp::png_over_stream(4096, 4096,
                                        hp::data_after_empty_blocks(4096, 4096, allowed_blocks(4096) - 64, true));
         }},
        {"largest dynamic blocks up to the bound, 1448 square 16-bit icon", PictureUse::icon,
         [] {
             return hp::png_over_stream(1448, 1448,
                                        hp::data_after_empty_blocks(1448, 1448, allowed_blocks(1448, 16) - 64, true, 8),
                                        false, 0, 16);
         }},
        {"rows as one-bit literals, 4096 square preview", PictureUse::any,
         [] { return hp::png_over_stream(4096, 4096, literal_rows(4096, 4)); }},
        {"rows as one-bit literals, 2896 square 16-bit preview", PictureUse::any,
         [] { return hp::png_over_stream(2896, 2896, literal_rows(2896, 8), false, 0, 16); }},
        {"rows as one-bit literals, 4096 square 16-bit preview", PictureUse::any,
         [] { return hp::png_over_stream(4096, 4096, literal_rows(4096, 8), false, 0, 16); }},
        {"rows as one-bit literals, 1448 square 16-bit icon", PictureUse::icon,
         [] { return hp::png_over_stream(1448, 1448, literal_rows(1448, 8), false, 0, 16); }},
        {"uncompressed noise, 1448 square icon", PictureUse::icon, [] { return hp::picture_as(noise(1448), "PNG"); }},
        {"flat 4096 square preview", PictureUse::any, [] { return hp::picture_as(flat(4096), "PNG"); }},
        {"flat 4096 square 16-bit preview", PictureUse::any,
         [] { return hp::picture_as(flat(4096, QImage::Format_RGBA64), "PNG"); }},
        {"4096 square JPEG of exactly 100 scans, preview", PictureUse::any,
         [] { return hp::progressive_jpeg_of_scans(4096, 100); }},
        {"4096 square JPEG, most scans within the bound, preview", PictureUse::any,
         [] { return most_scans_within(flat(4096, QImage::Format_RGB32), checks::MAX_JPEG_BLOCK_PASSES); }},
        {"4096 square noise JPEG, most scans within the bound, preview", PictureUse::any,
         [] { return most_scans_within(noise(4096), checks::MAX_JPEG_BLOCK_PASSES); }},
        {"1448 square JPEG of 100 scans, icon", PictureUse::icon,
         [] { return hp::progressive_jpeg_of_scans(1448, 100); }},
        {"1448 square noise JPEG, most scans within the bound, icon", PictureUse::icon,
         [] { return most_scans_within(noise(1448), checks::MAX_ICON_JPEG_BLOCK_PASSES); }},
        {"1448 square noise JPEG within the bound, icon", PictureUse::icon,
         [] { return jpeg_of_size(noise(1448), images::MAX_ICON_FILE_BYTES, checks::MAX_ICON_JPEG_BLOCK_PASSES); }},
        {"4096 square noise progressive JPEG of 10 scans, preview", PictureUse::any,
         [] { return hp::progressive_jpeg(noise(4096)); }},
        {"4096 square noise JPEG within the bound, preview", PictureUse::any,
         [] { return jpeg_of_size(noise(4096), 32 << 20, checks::MAX_JPEG_BLOCK_PASSES); }},
        // Repeated kept PNG chunks at the file caps, and 16-bit interlaced rows at the row cap.
        {"2.2 million sBIT chunks at the file cap, 64 square preview", PictureUse::any,
         [=] { return hp::png_repeating_chunk(small_rgb_png(), "sBIT", QByteArray("\x08\x08\x08", 3), 32 * MiB); }},
        {"2.1 million gAMA chunks at the file cap, 64 square preview", PictureUse::any,
         [=] { return hp::png_repeating_chunk(small_rgb_png(), "gAMA", QByteArray("\0\0\xb1\x8f", 4), 32 * MiB); }},
        {"1.86 million bKGD chunks at the file cap, 64 square preview", PictureUse::any,
         [=] { return hp::png_repeating_chunk(small_rgb_png(), "bKGD", QByteArray(6, '\x10'), 32 * MiB); }},
        {"1.86 million RGB tRNS chunks at the file cap, 64 square preview", PictureUse::any,
         [=] { return hp::png_repeating_chunk(small_rgb_png(), "tRNS", QByteArray(6, '\x20'), 32 * MiB); }},
        {"1.6 million pHYs chunks at the file cap, 64 square preview", PictureUse::any,
         [=] {
             return hp::png_repeating_chunk(small_rgb_png(), "pHYs", QByteArray("\0\0\x0b\x13\0\0\x0b\x13\1", 9),
                                            32 * MiB);
         }},
        {"gAMA chunks in an 8 MiB icon file", PictureUse::icon,
         [=] {
             return hp::png_repeating_chunk(small_rgb_png(), "gAMA", QByteArray("\0\0\xb1\x8f", 4),
                                            images::MAX_ICON_FILE_BYTES);
         }},
        {"sBIT chunks in a 2 MiB icon", PictureUse::icon,
         [=] { return hp::png_repeating_chunk(small_rgb_png(), "sBIT", QByteArray("\x08\x08\x08", 3), 2 * MiB); }},
        {"16-bit grey+alpha interlaced 4096 square, Paeth over noise, preview", PictureUse::any,
         [] { return hp::grey_alpha_16_interlaced_noise(4096); }},
        {SIXTEEN_BIT_INTERLACED, PictureUse::any, [] { return hp::grey_alpha_16_interlaced_noise(2896); }},
        {"16-bit grey interlaced 4096 square, Paeth over noise, preview", PictureUse::any,
         [] { return hp::grey_16_interlaced_noise(4096, 1); }},
        // Small marker segments the reader keeps, and arithmetic coding.
        {"20,000 COM segments, 64 square JPEG preview", PictureUse::any,
         [] {
             return hp::jpeg_inserting(small_jpeg(), hp::jpeg_segments(hp::jpeg_segment(0xfe, "a comment"), 20000));
         }},
        {"40,000 COM segments, 64 square JPEG preview", PictureUse::any,
         [] {
             return hp::jpeg_inserting(small_jpeg(), hp::jpeg_segments(hp::jpeg_segment(0xfe, "a comment"), 40000));
         }},
        {"40,000 APP1 segments, 64 square JPEG preview", PictureUse::any,
         [] { return hp::jpeg_inserting(small_jpeg(), hp::jpeg_segments(hp::jpeg_segment(0xe1, "Exif"), 40000)); }},
        {"40,000 APP2 segments, 64 square JPEG preview", PictureUse::any,
         [] { return hp::jpeg_inserting(small_jpeg(), hp::jpeg_segments(hp::jpeg_segment(0xe2, "ICC"), 40000)); }},
        {"40,000 COM segments, 64 square JPEG icon", PictureUse::icon,
         [] {
             return hp::jpeg_inserting(small_jpeg(), hp::jpeg_segments(hp::jpeg_segment(0xfe, "a comment"), 40000));
         }},
        {"a 2 MiB icon of COM segments", PictureUse::icon,
         [] { return hp::jpeg_filled_with_comments(small_jpeg(), (2 << 20) - 1); }},
        // Segments the decoder is handed, each a block pass: restart intervals and tables.
        {"32 MiB of restart interval segments, 64 square JPEG preview", PictureUse::any,
         [] {
             const QByteArray interval = hp::jpeg_segment(0xdd, QByteArray(2, '\0'));
             return hp::jpeg_inserting(small_jpeg(), hp::jpeg_segments(interval, (32 << 20) / 6 - 1000));
         }},
        {"2 MiB of DC table segments, 64 square JPEG icon", PictureUse::icon,
         [] {
             QByteArray table(17, '\0');  // table 0, one code of one bit for the symbol 0
             table[1] = 1;
             table += '\0';
             return hp::jpeg_inserting(small_jpeg(),
                                       hp::jpeg_segments(hp::jpeg_segment(0xc4, table), (2 << 20) / 22 - 200));
         }},
        {"4096 square 4-channel arithmetic JPEG, preview", PictureUse::any,
         [] {
             return libjpeg_within(noise(4096), {.stored = JCS_CMYK, .arithmetic = true}, 32 << 20,
                                   checks::MAX_JPEG_BLOCK_PASSES);
         }},
        {"4096 square grey progressive arithmetic JPEG, preview", PictureUse::any,
         [] {
             return libjpeg_within(noise(4096), {.stored = JCS_GRAYSCALE, .arithmetic = true, .progressive = true},
                                   32 << 20, checks::MAX_JPEG_BLOCK_PASSES);
         }},
        {"4096 square arithmetic JPEG, a restart every MCU, preview", PictureUse::any,
         [] {
             return libjpeg_within(noise(4096), {.arithmetic = true, .restart_interval = 1}, 32 << 20,
                                   checks::MAX_JPEG_BLOCK_PASSES);
         }},
        {"1448 square grey progressive arithmetic JPEG, icon", PictureUse::icon,
         [] {
             return libjpeg_within(noise(1448), {.stored = JCS_GRAYSCALE, .arithmetic = true, .progressive = true},
                                   (2 << 20) - 1, checks::MAX_ICON_JPEG_BLOCK_PASSES);
         }},
    };
}

// Qt's own reader over the bytes, by their content, as the decoding went before these bounds.
void read_plainly(const QByteArray& bytes) {
    QBuffer held;
    held.setData(bytes);
    held.open(QIODevice::ReadOnly);
    QImageReader reader(&held);
    QImageReader::setAllocationLimit(1024);
    std::ignore = reader.read();
}

// Qt's own reader over the file, as a plain QImage reads it.
void load_plainly(const std::filesystem::path& file) {
    QImage image;
    std::ignore = image.load(QString::fromStdString(file.string()));
}

// The processor time of `run`: its median over `runs` runs.
double median_seconds(const std::function<void()>& run, int runs) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const double start = cpu_seconds();
        run();
        times.push_back(cpu_seconds() - start);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The slower of a decoding of `file` and of `bytes` held, for `use`, and the last decoding.
std::pair<double, images::DecodedImage> slower_of_file_and_bytes(const std::filesystem::path& file,
                                                                 const QByteArray& bytes, PictureUse use) {
    double slowest = 0;
    images::DecodedImage decoded;
    for (int held = 0; held < 2; ++held) {
        const double start = cpu_seconds();
        decoded = held != 0 ? images::decode_rgba_bytes(bytes, use)
                            : images::decode_rgba(QString::fromStdString(file.string()), use);
        slowest = std::max(slowest, cpu_seconds() - start);
    }
    return {slowest, std::move(decoded)};
}

// A 16-bit RGB picture of noise at the row cap: `width` x `height` pixels whose samples hold six
// random bits (so that the file keeps to its cap), its rows as literals alone (the slowest data
// to inflate), with the colour of its first pixel as its transparent colour when `keyed`.
QByteArray rgb_16_noise(int width, int height, bool keyed) {
    const qsizetype row_bytes = qsizetype(width) * 6 + 1;
    QByteArray rows(qsizetype(height) * row_bytes, '\0');
    std::uint32_t state = 11;
    for (qsizetype row = 0; row < rows.size(); row += row_bytes) {
        // After the filter byte 0, each sample's high byte stays 0.
        for (qsizetype low = row + 2; low < row + row_bytes; low += 2) {
            state = state * 1664525u + 1013904223u;
            rows[low] = static_cast<char>(state >> 26);
        }
    }
    const QByteArray png = hp::png_of_colour(width, height, 16, 2, false, hp::deflated(rows, 15, Z_HUFFMAN_ONLY));
    if (!keyed) return png;
    return hp::png_inserting(png, hp::png_chunk("tRNS", rows.mid(1, 6)), {});
}

// The most this process has held resident, in kB: the peak of its own memory, which a process
// started from a large one does not inherit (the peak a wait reports takes the starting
// process's).
long resident_peak_kb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

// The peak resident memory of this program decoding `file` once, in MB.
double peak_of_a_decoding(const char* self, const std::filesystem::path& file) {
    const std::string command = std::string("\"") + self + "\" --peak \"" + file.string() + "\"";
    FILE* out = ::popen(command.c_str(), "r");
    if (!out) return -1;
    long kb = -1;
    if (std::fscanf(out, "peak %ld", &kb) != 1) kb = -1;
    return ::pclose(out) == 0 && kb > 0 ? static_cast<double>(kb) / 1024.0 : -1;
}

// The keyed pictures against the same without their key, at both sizes; the larger ratio of
// each figure.
void run_keyed_rgb_16(const char* self, const std::filesystem::path& folder) {
    double worst_time = 0;
    double worst_peak = 0;
    for (const auto& [width, height] : {std::pair{3344, 3344}, std::pair{4096, 2730}}) {
        const std::filesystem::path keyed = folder / "keyed.png";
        const std::filesystem::path plain = folder / "plain.png";
        quelvar::testing::write_file(keyed, rgb_16_noise(width, height, true).toStdString());
        quelvar::testing::write_file(plain, rgb_16_noise(width, height, false).toStdString());
        const auto decode = [](const std::filesystem::path& file) {
            const double start = cpu_seconds();
            const images::DecodedImage decoded = images::decode_rgba(QString::fromStdString(file.string()), PictureUse::any);
            if (!decoded.image) std::printf("refused: %s\n", decoded.error.c_str());
            return cpu_seconds() - start;
        };
        std::vector<double> keyed_times, plain_times, keyed_peaks, plain_peaks;
        // A first round of each warms the caches; the processes start cold alike. The two go
        // first in turn, so that a machine growing busier or quieter weighs on both alike.
        for (int round = 0; round < 14; ++round) {
            double k = 0;
            double p = 0;
            if (round % 2 == 0) {
                k = decode(keyed);
                p = decode(plain);
            } else {
                p = decode(plain);
                k = decode(keyed);
            }
            if (round < 2) continue;
            keyed_times.push_back(k);
            plain_times.push_back(p);
        }
        for (int round = 0; round < 5; ++round) {
            keyed_peaks.push_back(peak_of_a_decoding(self, keyed));
            plain_peaks.push_back(peak_of_a_decoding(self, plain));
        }
        // The median of each round's ratio: the two decodings of a round share the machine's state.
        const double time_ratio = quelvar::bench::median_ratio(keyed_times, plain_times);
        const double peak_ratio = quelvar::bench::median(keyed_peaks) / quelvar::bench::median(plain_peaks);
        std::printf("keyed 16-bit RGB %dx%d: %8.1f ms against %8.1f ms, peak %7.1f MB against %7.1f MB\n", width,
                    height, quelvar::bench::median(keyed_times) * 1000, quelvar::bench::median(plain_times) * 1000,
                    quelvar::bench::median(keyed_peaks), quelvar::bench::median(plain_peaks));
        worst_time = std::max(worst_time, time_ratio);
        worst_peak = std::max(worst_peak, peak_ratio);
        std::fflush(stdout);
    }
    std::printf("keyed 16-bit RGB at the row cap over the same without %.2f\n", worst_time);
    std::printf("keyed 16-bit RGB peak memory over the same without %.2f\n", worst_peak);
}

int run_cases(bool before, const QString& only, const char* self) {
    quelvar::testing::TempDir dir;
    double worst_ratio = 0;
    // An icon is a preview too (a channel's icon file opened as a picture): icon cases are timed
    // both ways.
    double worst_preview = 0;
    double worst_icon = 0;
    double sixteen_bit_ratio = -1;
    for (const Case& c : cases()) {
        if (!only.isEmpty() && !QString::fromStdString(c.name).contains(only)) continue;
        const QByteArray bytes = c.make();
        const std::filesystem::path file = dir.path() / "picture.png";
        quelvar::testing::write_file(file, bytes.toStdString());
        const auto [slowest, decoded] = slower_of_file_and_bytes(file, bytes, c.use);
        const double bound = c.use == PictureUse::icon ? 0.3 : 1.0;
        worst_ratio = std::max(worst_ratio, slowest / bound);
        std::string outcome =
            decoded.image ? std::to_string(decoded.image->width()) + "x" + std::to_string(decoded.image->height())
                          : "refused: " + decoded.error;
        if (outcome.size() > 90) outcome = outcome.substr(0, 90) + "...";
        std::printf("%-68s %6.1f KB  %8.1f ms  %.2f of its bound  %s\n", c.name.c_str(), bytes.size() / 1024.0,
                    slowest * 1000, slowest / bound, outcome.c_str());
        if (c.use == PictureUse::icon) {
            worst_icon = std::max(worst_icon, slowest);
            const double as_preview = slower_of_file_and_bytes(file, bytes, PictureUse::any).first;
            worst_preview = std::max(worst_preview, as_preview);
            std::printf("%-68s as a preview: %8.1f ms\n", "", as_preview * 1000);
        } else {
            worst_preview = std::max(worst_preview, slowest);
        }
        if (c.name == SIXTEEN_BIT_INTERLACED) {
            std::vector<double> ours_times, plain_times;
            for (int round = 0; round < 5; ++round) {
                ours_times.push_back(median_seconds(
                    [&] { std::ignore = images::decode_rgba(QString::fromStdString(file.string()), PictureUse::any); },
                    1));
                plain_times.push_back(median_seconds([&] { load_plainly(file); }, 1));
            }
            const double ours = quelvar::bench::median(ours_times);
            const double plain = quelvar::bench::median(plain_times);
            sixteen_bit_ratio = ours / plain;
            std::printf("%-68s medians of 5: ours %8.1f ms, plain QImage %8.1f ms\n", "", ours * 1000, plain * 1000);
        }
        if (before) {
            const double start = cpu_seconds();
            read_plainly(bytes);
            std::printf("%-68s before: %8.1f ms\n", "", (cpu_seconds() - start) * 1000);
        }
        std::fflush(stdout);
    }
    std::printf("worst case over its bound %.2f\n", worst_ratio);
    std::printf("worst picture processor time as a preview %.2f s\n", worst_preview);
    std::printf("worst picture processor time as an icon %.2f s\n", worst_icon);
    if (sixteen_bit_ratio >= 0) std::printf("16-bit interlaced rows ratio to plain Qt %.2f\n", sixteen_bit_ratio);
    if (only.isEmpty() || QStringLiteral("keyed 16-bit RGB").contains(only)) run_keyed_rgb_16(self, dir.path());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.contains(QStringLiteral("--cases"))) {
        const qsizetype only = arguments.indexOf(QStringLiteral("--only"));
        return run_cases(arguments.contains(QStringLiteral("--before")),
                         only >= 0 && only + 1 < arguments.size() ? arguments[only + 1] : QString(), argv[0]);
    }
    if (arguments.size() == 2 && arguments[0] == QStringLiteral("--peak")) {
        if (!images::decode_rgba(arguments[1], PictureUse::any).image) return 1;
        std::printf("peak %ld\n", resident_peak_kb());
        return 0;
    }
    PictureUse use = PictureUse::any;
    for (const QString& argument : arguments) {
        if (argument == QStringLiteral("--icon")) {
            use = PictureUse::icon;
            continue;
        }
        const images::DecodedImage decoded = images::decode_rgba(argument, use);
        if (decoded.image) {
            std::printf("%s: %dx%d\n", qPrintable(argument), decoded.image->width(), decoded.image->height());
        } else {
            std::printf("%s: refused: %s\n", qPrintable(argument), decoded.error.c_str());
        }
    }
    return 0;
}
