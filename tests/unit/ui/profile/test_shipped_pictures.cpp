// The avatar and insignia pictures shipped in assets/: every avatar the profile offers and every
// medal the strip names is there at its size, the profile panel and the editor show them
// without a failed load, and a folder lacking a file still gets the default avatar and the
// placeholder badge. Every picture shipped in assets/ that the program reads as it starts stores
// its rows unfiltered, so that decoding it is little more than inflating it.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <zlib.h>

#include <QAbstractButton>
#include <QGridLayout>
#include <QImage>
#include <QLabel>

#include "config/constants.h"
#include "core/build_paths.h"
#include "fixtures/app_sandbox.h"
#include "fixtures/qt_app.h"
#include "services/profile/insignia.h"
#include "ui/foundation/theme.h"
#include "ui/foundation/window_chrome.h"
#include "ui/profile/profile_block.h"
#include "ui/profile/profile_edit_dialog.h"

namespace {

namespace fs = std::filesystem;
namespace uip = quelvar::ui::profile;
using quelvar::testing::left_press;
using quelvar::testing::save_to_gallery;
using namespace quelvar::testing::app;

// The sizes the pictures are drawn at: twice the panel's 100-pixel avatar and over three times
// the strip's 40-pixel medal, so that both stay sharp on a dense display.
constexpr int kAvatarSide = 256;
constexpr int kMedalSide = 128;

fs::path shipped_assets() { return fs::path(quelvar::build_paths::source_dir()) / "assets"; }

// The colours of the `side`-square at the middle of `image`.
std::set<QRgb> middle_colours(const QImage& image, int side) {
    std::set<QRgb> colours;
    const int left = (image.width() - side) / 2, top = (image.height() - side) / 2;
    for (int y = top; y < top + side; ++y)
        for (int x = left; x < left + side; ++x) colours.insert(image.pixel(x, y));
    return colours;
}

QRgb centre_rgb(const QImage& image) { return QColor(image.pixel(image.width() / 2, image.height() / 2)).rgb(); }

QImage load(const fs::path& path) { return QImage(QString::fromStdString(path.string())); }

TEST(ShippedPictures, EveryOfferedAvatarAndEveryMedalIsThereAtItsSize) {
    quelvar::testing::ConfigSandbox box;
    quelvar::config::Config cfg = box.build();
    cfg.APP_ASSETS_DIR = shipped_assets();

    std::vector<std::string> avatars = cfg.get_available_avatar_ids();
    ASSERT_GE(avatars.size(), 8u);
    EXPECT_EQ(avatars.front(), quelvar::config::DEFAULT_AVATAR_ID);
    avatars.emplace_back(quelvar::config::YOUTUBE_ICON_SLOT_ID);
    for (const std::string& id : avatars) {
        const fs::path path = cfg.get_avatar_asset_path(id);
        EXPECT_EQ(path.filename(), id + ".png");
        const QImage image = load(path);
        ASSERT_FALSE(image.isNull()) << path;
        EXPECT_EQ(image.size(), QSize(kAvatarSide, kAvatarSide)) << id;
        // A square picture: the panel rounds its corners itself.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 255) << id;
        EXPECT_GT(middle_colours(image, kAvatarSide / 2).size(), 100u) << id;
    }

    for (const quelvar::profile::MedalIcons& slot : quelvar::profile::MEDAL_ICONS) {
        for (const std::string_view id : {slot.gold, slot.silver, slot.empty}) {
            const fs::path path = cfg.get_insignia_asset_path(id);
            const QImage image = load(path);
            ASSERT_FALSE(image.isNull()) << path;
            EXPECT_EQ(image.size(), QSize(kMedalSide, kMedalSide)) << id;
            // A round medal: clear corners, a solid middle with more than one colour in it.
            EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << id;
            EXPECT_EQ(qAlpha(image.pixel(kMedalSide / 2, kMedalSide / 2)), 255) << id;
            EXPECT_GT(middle_colours(image, kMedalSide / 2).size(), 4u) << id;
        }
    }
}

class ShippedPicturesHub : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy_file(shipped_assets() / "localization.json", sandbox.assets / "localization.json");
    }
    void TearDown() override { hub.reset(); }
    void copy_shipped(const fs::path& relative) {
        fs::create_directories((sandbox.assets / relative).parent_path());
        fs::copy(shipped_assets() / relative, sandbox.assets / relative, fs::copy_options::recursive);
    }
    quelvar::app::QuelvarApp& start(const std::string& profile_json = {}) {
        if (!profile_json.empty()) quelvar::testing::write_file(sandbox.cfg.get_local_profile_path(), profile_json);
        hub = std::make_unique<HubHarness>(sandbox.cfg);
        return hub->app();
    }
    uip::ProfileBlock* block() { return hub->app().profile.profile_block_frame.data(); }
    QImage medal_shown(std::string_view slot) { return block()->medal_label(slot)->grab().toImage(); }

    ScopedEnv env;
    AppSandbox sandbox;
    std::unique_ptr<HubHarness> hub;
};

TEST_F(ShippedPicturesHub, PanelAndEditorShowTheShippedPicturesWithoutAFailedLoad) {
    copy_shipped("avatars");
    copy_shipped("insignia");
    LogCapture log;
    {
        // The career names the profile's channel as the competition's, as a submission leaves it.
        HubHarness first(sandbox.cfg);
        first.app().competition.primary_competition_channel_id = "UC1";
        first.app().save_tournament();
    }
    quelvar::app::QuelvarApp& app = start(R"({"local_nickname": "Ana", "youtube_channel_id": "UC1"})");
    ASSERT_NE(block(), nullptr);

    // The default avatar fills the middle of the panel's picture, where a failed load leaves one
    // flat colour.
    const QImage avatar = block()->avatar_label()->grab().toImage();
    const std::set<QRgb> colours = middle_colours(avatar, 60);
    EXPECT_GT(colours.size(), 100u);
    for (const std::string_view slot : uip::MEDAL_SLOTS) {
        const QImage medal = medal_shown(slot);
        EXPECT_NE(centre_rgb(medal), quelvar::testing::colour(quelvar::ui::theme::BADGE_PLACEHOLDER).rgb()) << slot;
        EXPECT_GT(middle_colours(medal, 20).size(), 4u) << slot;
    }
    save_to_gallery(*block(), "profile_block_shipped_pictures");

    // Earned medals replace the empty slots' pictures.
    std::map<std::string_view, QRgb> locked;
    for (const std::string_view slot : uip::MEDAL_SLOTS) locked[slot] = centre_rgb(medal_shown(slot));
    app.data.local_grants = {{"academy_gold_earned", true}};
    app.progress.high_stakes_progress = {{"silver", {{"chip_unlocked", true}}}};
    app.progress.knockout_progress = {{"gold", {{"gold_goal_reached", true}}}};
    app.progress.achievements_progress = {{"rewards", {{"silver_insignia_unlocked", true}}}};
    app.render_profile_medal_strip();
    EXPECT_EQ(app.get_profile_medal_specs().size(), 4u);
    for (const std::string_view slot : uip::MEDAL_SLOTS) EXPECT_NE(centre_rgb(medal_shown(slot)), locked[slot]) << slot;
    save_to_gallery(*block(), "profile_block_shipped_medals");

    left_press(block()->nickname_label());
    auto* dialog = dynamic_cast<uip::ProfileEditDialog*>(app.profile.profile_edit_dialog.data());
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(pump_until([dialog] { return dialog->isVisible(); }));
    // Every shipped avatar and the channel icon's stand-in, each with its picture.
    EXPECT_EQ(app.profile.profile_avatar_option_buttons.size(), app.get_profile_avatar_ids().size() + 1);
    for (const auto& [id, button] : app.profile.profile_avatar_option_buttons) {
        ASSERT_TRUE(button) << id;
        EXPECT_FALSE(button->icon().isNull()) << id;
    }
    // The grid at its own size: the window around it is sized elsewhere.
    QWidget* grid = dialog->avatars_grid()->parentWidget();
    grid->resize(grid->sizeHint());
    save_to_gallery(*grid, "profile_edit_avatar_grid_shipped_pictures");
    EXPECT_FALSE(log.contains("Failed to load")) << log.text();
}

TEST_F(ShippedPicturesHub, AFolderWithoutTheFileStillFallsBack) {
    // Only the default avatar, and no insignia at all.
    copy_shipped("avatars/avatar_01.png");
    LogCapture log;
    quelvar::app::QuelvarApp& app = start();
    const QImage shipped_default = load(shipped_assets() / "avatars" / "avatar_01.png");
    EXPECT_EQ(app.load_avatar_ctk_image("avatar_05").image.convertToFormat(QImage::Format_RGBA8888),
              shipped_default.convertToFormat(QImage::Format_RGBA8888));
    const QColor placeholder = quelvar::testing::colour(quelvar::ui::theme::BADGE_PLACEHOLDER);
    for (const std::string_view slot : uip::MEDAL_SLOTS)
        EXPECT_EQ(centre_rgb(medal_shown(slot)), placeholder.rgb()) << slot;
    EXPECT_FALSE(log.contains("Failed to load")) << log.text();

    // Without even the default avatar the panel still comes up, with one line saying why its
    // picture is empty.
    hub.reset();
    fs::remove_all(sandbox.assets / "avatars");
    LogCapture bare_log;
    start();
    ASSERT_NE(block(), nullptr);
    EXPECT_TRUE(bare_log.contains("Failed to load CTk avatar image avatar_01")) << bare_log.text();
}

// The rows of a PNG file as a reader finds them once it has inflated the pixel data: how many
// rows carry each filter type, or why the rows could not be told apart.
struct StoredRows {
    std::string fault;
    std::uint32_t height = 0;
    std::map<int, std::uint32_t> rows_per_filter;
};

StoredRows rows_not_told(std::string why) {
    StoredRows stored;
    stored.fault = std::move(why);
    return stored;
}

StoredRows stored_rows(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return rows_not_told("no PNG signature");
    const auto u32 = [](const std::string& bytes, std::size_t at) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
        return value;
    };
    std::string header, data;
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::uint32_t length = u32(png, at);
        if (length > png.size() - at - 12) return rows_not_told("a chunk runs past the end of the file");
        const std::string type = png.substr(at + 4, 4);
        if (type == "IHDR") header = png.substr(at + 8, length);
        if (type == "IDAT") data += png.substr(at + 8, length);
        at += 12 + length;
    }
    if (header.size() != 13) return rows_not_told("no image header");
    StoredRows stored;
    const std::uint32_t width = u32(header, 0);
    stored.height = u32(header, 4);
    const int depth = static_cast<unsigned char>(header[8]);
    const std::map<int, int> channels_of_colour_type = {{0, 1}, {2, 3}, {3, 1}, {4, 2}, {6, 4}};
    const auto channels = channels_of_colour_type.find(static_cast<unsigned char>(header[9]));
    if (channels == channels_of_colour_type.end()) return rows_not_told("an unknown colour type");
    if (header[12] != 0) return rows_not_told("interlaced rows");
    const std::size_t row_bytes = (std::size_t(width) * channels->second * depth + 7) / 8;
    std::vector<Bytef> rows(stored.height * (row_bytes + 1));
    uLongf inflated = rows.size();
    if (uncompress(rows.data(), &inflated, reinterpret_cast<const Bytef*>(data.data()),
                   static_cast<uLong>(data.size())) != Z_OK ||
        inflated != rows.size())
        return rows_not_told("pixel data that does not inflate to the rows");
    for (std::uint32_t y = 0; y < stored.height; ++y) ++stored.rows_per_filter[rows[y * (row_bytes + 1)]];
    return stored;
}

// libpng's adaptive row filters (mostly Paeth and average, as Qt's writer leaves them) doubled the
// time of decoding the overlay set-up's example and the academy's pictures at every start, for a
// file hardly smaller. A picture redrawn through Qt's writer alone has them again.
TEST(ShippedPictureFault, EveryPictureReadAtStartUpStoresItsRowsUnfiltered) {
    std::set<fs::path> pictures;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(shipped_assets())) {
        // The window icon is no drawing of the picture generator.
        if (entry.path().extension() != ".png" || entry.path().filename() == quelvar::ui::APP_ICON_FILE) continue;
        pictures.insert(entry.path().lexically_relative(shipped_assets()));
    }
    // The pictures decoded as the program starts: the overlay set-up's example, the academy's
    // lesson and diploma pictures and mortarboard, the medals and the avatars.
    for (const fs::path read_at_start : {"check_overlay_example.png", "academy_images", "insignia", "avatars"}) {
        std::size_t found = 0;
        for (const fs::path& picture : pictures)
            found += picture == read_at_start || *picture.begin() == read_at_start ? 1 : 0;
        EXPECT_GT(found, 0u) << read_at_start;
    }
    for (const fs::path& picture : pictures) {
        const StoredRows stored = stored_rows(shipped_assets() / picture);
        EXPECT_EQ(stored.fault, "") << picture;
        EXPECT_EQ(stored.rows_per_filter, (std::map<int, std::uint32_t>{{0, stored.height}}))
            << picture << " (rows per filter type, 0 being none)";
    }
}

}  // namespace
