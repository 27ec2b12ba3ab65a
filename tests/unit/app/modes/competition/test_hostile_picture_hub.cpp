// Channel icons the backend sends that cost far more to decode than an icon is worth (image data
// inflating far past its rows or after thousands of empty deflate blocks, a JPEG of a thousand
// scans or of a hundred over a large icon, a tiny GIF of a huge screen, formats not decoded):
// each is decoded by its download's worker, refused there and never cached, so the window never
// decodes it; a normal icon after them is cached and shown, and so is one carrying compressed
// text chunks, which are never inflated.
#include <gtest/gtest.h>

#include <string>

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include "config/competition_gate.h"
#include "fixtures/app_sandbox.h"
#include "fixtures/hostile_pictures.h"
#include "fixtures/stderr_capture.h"
#include "ui/profile/picture_checks.h"
#include "unit/services/competition/competition_test_support.h"

namespace test_hostile_picture_hub {

namespace fs = std::filesystem;
using nlohmann::ordered_json;
using namespace quelvar::testing::app;
using quelvar::testing::ClientRig;
using quelvar::testing::StandInBackend;
using namespace quelvar::testing::backend_paths;

std::string png_of(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

class HostilePictureDownload : public HubTest {
protected:
    void SetUp() override {
        quelvar::config::override_competition_enabled_for_test(true);
        sandbox.use_shipped_assets({"balance_settings.json"});
        sandbox.start_hub();
        app().competition.competition_backend_client = rig.client;
    }
    void TearDown() override { quelvar::config::override_competition_enabled_for_test(std::nullopt); }

    static ordered_json icon_row(const std::string& channel) {
        return {{"youtube_channel_id", channel},
                {"public_avatar_source", "youtube_icon"},
                {"youtube_channel_thumbnail_url", "https://img.example/" + channel + ".png"}};
    }
    // The icon the backend sends for `channel`, downloaded to its end.
    void download(const std::string& channel, const std::string& bytes, const char* type) {
        backend.script("GET", kAvatar, {200, bytes, type});
        app().queue_youtube_avatar_downloads_for_records(ordered_json::array({icon_row(channel)}));
        ASSERT_TRUE(pump_until([this] { return app().competition.youtube_avatar_downloads_in_progress.empty(); }));
    }

    // The icon of `channel` is cached, and shown at `size` with `colour` at its pixel (40, 40).
    void expect_cached_and_shown(const std::string& channel, QSize size, const QColor& colour) {
        const auto cached = app().get_competition_record_youtube_avatar_path_if_cached(icon_row(channel));
        ASSERT_TRUE(cached) << log.text();
        const QImage shown = app().load_photo_image_file(*cached, {}, 1).toImage();
        EXPECT_EQ(shown.size(), size);
        EXPECT_EQ(shown.pixelColor(40, 40), colour);
    }

    StandInBackend backend;
    ClientRig rig{backend.url()};
    LogCapture log;
    quelvar::testing::WorkersSettled workers_settled;
};

TEST_F(HostilePictureDownload, AnIconThatCostsSecondsIsNeverCachedAndANormalOneStillShows) {
    struct Case {
        const char* channel;
        std::string bytes;
        const char* type;
    };
    // A 64 x 64 PNG whose data inflates to 32 MiB, a 1024 square one whose data is stored in
    // what its rows may take yet inflates 64 MiB past them (in one IDAT chunk and in chunks of a
    // kilobyte), a 1448 square JPEG of 1000 scans, and a 43-byte GIF of a 4096 square screen.
    const qint64 MiB = 1024 * 1024;
    const QByteArray inflating = quelvar::testing::data_inflating_past_rows(1024, 1024, 64 * MiB);
    const Case hostile[] = {
        {"UCinflating", quelvar::testing::png_inflating_to(32 * MiB).toStdString(), "image/png"},
        {"UCbomb", quelvar::testing::png_over_stream(1024, 1024, inflating).toStdString(), "image/png"},
        {"UCbombchunks", quelvar::testing::png_over_stream(1024, 1024, inflating, false, 1024).toStdString(),
         "image/png"},
        {"UCscans", quelvar::testing::jpeg_of_a_thousand_scans().toStdString(), "image/jpeg"},
        {"UChugegif", quelvar::testing::gif_of_a_huge_screen().toStdString(), "image/gif"}};
    for (const Case& c : hostile) {
        SCOPED_TRACE(c.channel);
        download(c.channel, c.bytes, c.type);
        EXPECT_FALSE(app().get_competition_record_youtube_avatar_path_if_cached(icon_row(c.channel)));
        EXPECT_TRUE(log.contains(std::string("YouTube avatar download failed channel=") + c.channel +
                                 " error=the channel avatar is refused: image "))
            << log.text();
    }

    QImage normal(88, 88, QImage::Format_RGBA8888);
    normal.fill(QColor(200, 40, 40));
    download("UCnormal", png_of(normal), "image/png");
    expect_cached_and_shown("UCnormal", QSize(88, 88), QColor(200, 40, 40));
}

TEST_F(HostilePictureDownload, AnIconTheNewBoundsSeeIsRefusedOrCachedWithinThem) {
    namespace hp = quelvar::testing;
    struct Case {
        const char* channel;
        QByteArray bytes;
        const char* type;
        const char* error;
    };
    namespace checks = quelvar::ui::profile::picture_checks;
    const qint64 allowed =
        checks::allowed_deflate_blocks(*checks::png_layout(hp::png_over_stream(1024, 1024, {}), qint64(1) << 40));
    QImage dot(16, 16, QImage::Format_RGB32);
    dot.fill(QColor(20, 200, 20));
    const Case hostile[] = {
        {"UCblocks", hp::png_over_stream(1024, 1024, hp::data_after_empty_blocks(1024, 1024, allowed + 1)), "image/png",
         "the channel avatar is refused: image data takes more than"},
        {"UChundredscans", hp::progressive_jpeg_of_scans(1448, 100), "image/jpeg",
         "the channel avatar is refused: image scans take more than"},
        {"UCgif", hp::gif_of_a_pixel(), "image/gif", "the channel avatar is refused: image format not decoded"},
        // Refused by the download itself, as no PNG, JPEG, WebP or GIF: the decoder would not see it either.
        {"UCico", hp::ico_holding(hp::png_over_stream(1024, 1024, hp::data_inflating_past_rows(1024, 1024, 64 << 20))),
         "image/png", "the channel avatar is not a PNG"},
        {"UCbmp", hp::picture_as(dot, "BMP"), "image/bmp", "the channel avatar is not a PNG"},
    };
    for (const Case& c : hostile) {
        SCOPED_TRACE(c.channel);
        ASSERT_LT(c.bytes.size(), 2 << 20);
        download(c.channel, c.bytes.toStdString(), c.type);
        EXPECT_FALSE(app().get_competition_record_youtube_avatar_path_if_cached(icon_row(c.channel)));
        EXPECT_TRUE(
            log.contains(std::string("YouTube avatar download failed channel=") + c.channel + " error=" + c.error))
            << log.text();
    }

    // 200 chunks of compressed text of 7 MiB each around a 1024 square icon, in 1.5 MB.
    QImage large(1024, 1024, QImage::Format_RGBA8888);
    large.fill(QColor(200, 40, 40));
    const QByteArray texts =
        hp::png_inserting(QByteArray::fromStdString(png_of(large)), hp::compressed_chunks("zTXt", 100, 7 << 20),
                          hp::compressed_chunks("iTXt", 100, 7 << 20));
    ASSERT_LT(texts.size(), 2 << 20);
    download("UCtexts", texts.toStdString(), "image/png");
    expect_cached_and_shown("UCtexts", QSize(512, 512), QColor(200, 40, 40));
}

// ---- PNG: repeated kept chunks ----

// An icon of 2 MiB repeating its sBIT chunk 140,000 times: the decoder is handed one, the copies
// make no line on the standard error, and the icon is cached and shown as with one.
TEST_F(HostilePictureDownload, AnIconRepeatingAKeptChunkIsCachedAndMakesNoLine) {
    namespace hp = quelvar::testing;
    QImage plain(88, 88, QImage::Format_RGB32);
    plain.fill(QColor(20, 60, 200));
    const QByteArray png = QByteArray::fromStdString(png_of(plain));
    const QByteArray repeated = hp::png_repeating_chunk(png, "sBIT", QByteArray("\x05\x06\x05", 3), 2 << 20);
    ASSERT_LE(repeated.size(), 2 << 20);
    ASSERT_GT(repeated.count("sBIT"), 100000);
    std::string written;
    {
        hp::StderrCapture stderr_lines;
        download("UCrepeated", repeated.toStdString(), "image/png");
        written = stderr_lines.text();
    }
    EXPECT_EQ(written.find("libpng"), std::string::npos) << written.substr(0, 300);
    expect_cached_and_shown("UCrepeated", QSize(88, 88), QColor(20, 60, 200));
}

// A JPEG icon of tens of thousands of small segments (comments, Exif) within a download's 2 MiB
// costs its worker no more than the same icon without them: it is cached and shown with the
// same pixels. An arithmetic-coded icon, sequential, progressive or with a restart every unit,
// is refused there as a format not decoded.
TEST_F(HostilePictureDownload, AJpegIconOfSmallSegmentsIsCachedAndAnArithmeticCodedOneRefused) {
    namespace hp = quelvar::testing;
    QImage red(88, 88, QImage::Format_RGB32);
    red.fill(QColor(200, 40, 40));
    const QByteArray plain = hp::picture_as(red, "JPEG");
    const QImage plain_shows = QImage::fromData(plain, "JPEG");
    struct Shown {
        const char* channel;
        QByteArray bytes;
    };
    const Shown shown[] = {
        {"UCcomments", hp::jpeg_filled_with_comments(plain, (2 << 20) - 1)},
        {"UCexif", hp::jpeg_inserting(plain, hp::jpeg_segments(hp::jpeg_segment(0xe1, "Exif"), 40000))},
    };
    for (const Shown& c : shown) {
        SCOPED_TRACE(c.channel);
        ASSERT_LT(c.bytes.size(), 2 << 20);
        download(c.channel, c.bytes.toStdString(), "image/jpeg");
        expect_cached_and_shown(c.channel, QSize(88, 88), plain_shows.pixelColor(40, 40));
    }
    const hp::JpegCoding codings[] = {{.arithmetic = true},
                                      {.stored = JCS_GRAYSCALE, .arithmetic = true, .progressive = true},
                                      {.arithmetic = true, .restart_interval = 1}};
    const char* channels[] = {"UCarithmetic", "UCarithmeticprogressive", "UCarithmeticrestarts"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(channels[i]);
        download(channels[i], hp::libjpeg_written(red, codings[i]).toStdString(), "image/jpeg");
        EXPECT_FALSE(app().get_competition_record_youtube_avatar_path_if_cached(icon_row(channels[i])));
        EXPECT_TRUE(
            log.contains(std::string("YouTube avatar download failed channel=") + channels[i] +
                         " error=the channel avatar is refused: image format not decoded: arithmetic-coded JPEG"))
            << log.text();
    }
}

}  // namespace test_hostile_picture_hub
