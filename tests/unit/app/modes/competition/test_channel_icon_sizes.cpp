// Channel icons at the sizes channels serve them (800 and 1,024 pixels square): the profile
// panel asks for its channel's icon, the download from the stand-in backend caches it byte for
// byte, and the panel, a themed image of 88 pixels and the photo show the icon, not the
// player's own avatar; an icon a leaderboard decoded at its rows' size first still shows sharp
// on the panel. Gallery pictures show the panel with the 800 pixel icon.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QLabel>
#include <QPainter>

#include "config/competition_gate.h"
#include "fixtures/app_sandbox.h"
#include "ui/profile/profile_block.h"
#include "ui/profile/profile_images.h"
#include "unit/services/competition/competition_test_support.h"

namespace test_channel_icon_sizes {

namespace fs = std::filesystem;
using nlohmann::ordered_json;
using namespace quelvar::testing::app;
using quelvar::testing::ClientRig;
using quelvar::testing::StandInBackend;
using namespace quelvar::testing::backend_paths;

const QColor kRim(200, 40, 40);
const QColor kMiddle(40, 160, 90);

// A channel's icon as channels serve it: a JPEG, a disc on a plain ground.
std::string icon_jpeg(int side) {
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(kRim);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kMiddle);
        painter.drawEllipse(QPointF(side / 2.0, side / 2.0), side / 3.0, side / 3.0);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "JPEG", 90));
    return bytes.toStdString();
}

bool near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) <= 12 && std::abs(a.green() - b.green()) <= 12 &&
           std::abs(a.blue() - b.blue()) <= 12;
}

QColor at_fraction(const QImage& image, double x, double y) {
    return image.pixelColor(static_cast<int>(image.width() * x), static_cast<int>(image.height() * y));
}

class ChannelIconFault : public HubTest {
protected:
    void SetUp() override {
        quelvar::config::override_competition_enabled_for_test(true);
        // The panel as a player sees it: the shipped texts, avatars and insignia.
        sandbox.use_shipped_assets({"balance_settings.json", "localization.json"});
        for (const char* folder : {"avatars", "insignia"}) {
            fs::copy(fs::path(quelvar::build_paths::source_dir()) / "assets" / folder, sandbox.assets / folder,
                     fs::copy_options::recursive);
        }
        sandbox.start_hub();
        app().competition.competition_backend_client = rig.client;
    }
    void TearDown() override { quelvar::config::override_competition_enabled_for_test(std::nullopt); }

    // The profile shows the icon of `channel`, known from its accepted submission.
    void show_icon_of(const std::string& channel) {
        app().data.local_profile = {{"local_nickname", "Ana"},
                                    {"avatar_id", "avatar_02"},
                                    {"leaderboard_avatar_source", "youtube_icon"},
                                    {"youtube_channel_id", channel},
                                    {"youtube_channel_title", "Ana Drives"}};
        app().set_competition_submission_record({{"youtube_channel_id", channel},
                                                 {"status", "accepted"},
                                                 {"youtube_channel_thumbnail_url", "https://img.example/" + channel}});
    }
    quelvar::ui::profile::ProfileBlock* block() { return app().profile.profile_block_frame.data(); }

    StandInBackend backend;
    ClientRig rig{backend.url()};
    LogCapture log;
    quelvar::testing::WorkersSettled workers_settled;
};

TEST_F(ChannelIconFault, AnIconOfTheUsualSizesIsCachedAndShown) {
    for (const int side : {800, 1024}) {
        const std::string channel = "UCicon" + std::to_string(side);
        SCOPED_TRACE(channel);
        const std::string bytes = icon_jpeg(side);
        backend.script("GET", kAvatar, {200, bytes, "image/jpeg"});
        show_icon_of(channel);
        // The panel finds no icon yet, shows the own avatar and asks for the download.
        app().update_profile_block();
        ASSERT_NE(block(), nullptr);
        const auto record = app().get_profile_youtube_avatar_record();
        ASSERT_TRUE(record);
        const bool ended = pump_until(
            [this] {
                return app().competition.youtube_avatar_download_queue.empty() &&
                       app().competition.youtube_avatar_downloads_in_progress.empty();
            },
            60000);
        ASSERT_TRUE(ended) << "the icon's download did not end within a minute";
        EXPECT_FALSE(log.contains("YouTube avatar download failed channel=" + channel)) << log.text();
        const auto cached = app().get_competition_record_youtube_avatar_path_if_cached(*record);
        ASSERT_TRUE(cached) << "not cached:\n" << log.text();
        EXPECT_EQ(quelvar::testing::read_file(*cached), bytes);

        // The finished download redrew the panel, and the end of the icon's decoding drew it in.
        const auto panel_image = [this] { return block()->avatar_label()->pixmap().toImage(); };
        ASSERT_TRUE(pump_until([&] { return !panel_image().isNull() && near(at_fraction(panel_image(), 0.5, 0.5), kMiddle); }, 60000));
        const QImage panel = panel_image();
        EXPECT_TRUE(near(at_fraction(panel, 0.5, 0.5), kMiddle)) << at_fraction(panel, 0.5, 0.5).name().toStdString();
        EXPECT_TRUE(near(at_fraction(panel, 0.5, 0.06), kRim)) << at_fraction(panel, 0.5, 0.06).name().toStdString();

        const QPixmap themed = app().load_ctk_image_file(*cached, "avatar_02", QSize(88, 88), 6).pixmap();
        ASSERT_EQ(themed.size(), QSize(88, 88));
        const QImage small = themed.toImage();
        EXPECT_TRUE(near(small.pixelColor(44, 44), kMiddle)) << small.pixelColor(44, 44).name().toStdString();
        EXPECT_TRUE(near(small.pixelColor(44, 5), kRim)) << small.pixelColor(44, 5).name().toStdString();
        EXPECT_EQ(small.pixelColor(0, 0).alpha(), 0) << "corners not rounded";

        // The photo a leaderboard row and the academy's track scale from: at most what is shown.
        const QPixmap photo = app().load_photo_image_file(*cached, "avatar_02", 1);
        EXPECT_EQ(photo.size(), QSize(quelvar::ui::profile::ICON_SHOWN_SIDE, quelvar::ui::profile::ICON_SHOWN_SIDE));
        EXPECT_TRUE(near(at_fraction(photo.toImage(), 0.5, 0.5), kMiddle));
        if (side == 800) {
            EXPECT_FALSE(quelvar::testing::save_to_gallery(*block(), "profile_block_channel_icon").empty());
        }
    }
}

// The board shows the channel's icon at 24 pixels first, then the panel asks for it at its own
// 100: stretched from the board's picture it would be a blur; the panel ends showing the file
// scaled down to its size, as sharp as the file allows.
TEST_F(ChannelIconFault, AnIconTheBoardDecodedSmallFirstEndsSharpOnThePanel) {
    // Fine detail: squares of 5 pixels at the panel's size, a grey mush at the board's.
    QImage file(800, 800, QImage::Format_RGB32);
    for (int y = 0; y < file.height(); ++y) {
        for (int x = 0; x < file.width(); ++x) file.setPixelColor(x, y, ((x / 40 + y / 40) % 2) ? kRim : kMiddle);
    }
    show_icon_of("UCsharp");
    const auto record = app().get_profile_youtube_avatar_record();
    ASSERT_TRUE(record);
    const std::optional<std::string> cache_path = app().get_competition_record_youtube_avatar_cache_path(*record);
    ASSERT_TRUE(cache_path);
    ASSERT_TRUE(file.save(QString::fromStdString(*cache_path), "PNG"));

    // The leaderboard's rows ask first, at their size, and get the icon once it is decoded.
    constexpr int kBoardSide = 24;
    ASSERT_TRUE(pump_until([&] { return app().get_shown_channel_icon(*cache_path, kBoardSide).has_value(); }, 60000));
    ASSERT_EQ(app().get_shown_channel_icon(*cache_path, kBoardSide)->image.width(), kBoardSide);

    app().update_profile_block();
    const auto settled = [this] {
        return app().profile.channel_icons.decodes_pending() == 0 && !app().profile.channel_icons.notify_scheduled &&
               app().profile.channel_icon_awaited.empty();
    };
    ASSERT_TRUE(pump_until(settled, 60000));

    const QSize side(quelvar::ui::profile::AVATAR_SIZE, quelvar::ui::profile::AVATAR_SIZE);
    const QImage expected = quelvar::app::QuelvarApp::_round_ctk_source(
                                file.scaled(side, Qt::KeepAspectRatio, Qt::SmoothTransformation), side, 6)
                                .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Premultiplied, as it is drawn: a corner pixel all but transparent may carry any colour.
    const QImage shown =
        block()->avatar_label()->pixmap().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_EQ(shown.size(), side);
    long total = 0;
    int worst = 0;
    for (int y = 0; y < side.height(); ++y) {
        for (int x = 0; x < side.width(); ++x) {
            const QRgb a = reinterpret_cast<const QRgb*>(shown.constScanLine(y))[x];
            const QRgb b = reinterpret_cast<const QRgb*>(expected.constScanLine(y))[x];
            for (const int d : {qRed(a) - qRed(b), qGreen(a) - qGreen(b), qBlue(a) - qBlue(b), qAlpha(a) - qAlpha(b)}) {
                total += std::abs(d);
                worst = std::max(worst, std::abs(d));
            }
        }
    }
    const double mean = static_cast<double>(total) / (side.width() * side.height() * 4);
    // The icon's reader keeps a large icon at most ICON_SHOWN_SIDE a side, so the panel's comes
    // down in two steps: a few levels apart. A stretched board picture is tens apart on average.
    EXPECT_LE(mean, 4.0) << "the panel shows a stretched picture, not the file at its size (worst " << worst << ")";
    EXPECT_LE(worst, 32);
    EXPECT_FALSE(quelvar::testing::save_to_gallery(*block(), "profile_block_channel_icon_after_board").empty());
}

}  // namespace test_channel_icon_sizes
