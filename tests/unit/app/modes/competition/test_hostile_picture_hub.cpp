// Channel icons the backend sends that cost far more to decode than an icon is worth (image data
// inflating far past its rows, a JPEG of a thousand scans, a tiny GIF of a huge screen): each is
// decoded by its download's worker, refused there and never cached, so the window never decodes
// it; a normal icon after them is cached and shown.
#include <gtest/gtest.h>

#include <string>

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include "config/competition_gate.h"
#include "fixtures/app_sandbox.h"
#include "fixtures/hostile_pictures.h"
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
    const auto cached = app().get_competition_record_youtube_avatar_path_if_cached(icon_row("UCnormal"));
    ASSERT_TRUE(cached);
    const QPixmap shown = app().load_photo_image_file(*cached, {}, 1);
    EXPECT_EQ(shown.size(), QSize(88, 88));
    EXPECT_EQ(shown.toImage().pixelColor(40, 40), QColor(200, 40, 40));
}

}  // namespace test_hostile_picture_hub
