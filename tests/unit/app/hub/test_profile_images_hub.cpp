// Avatars, image files, the cached channel icon and insignia loaded by the application object
// from real files: the default avatar standing in for an id without a file, a fallback for a
// missing or broken file with exactly one "Failed to load" line for a broken one, the shrink
// factor, rounded corners, the insignia badge, the avatar cache id's two forms, and the icon
// download asked for when the profile's icon is not cached yet. A gallery picture shows them.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include <QHBoxLayout>
#include <QLabel>
#include <QWidget>

#include "fixtures/app_sandbox.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;
using namespace quelvar::testing::app;
using quelvar::testing::write_file;

// The four colours lie far apart, so one centre pixel tells which file a loaded picture came from.
// Red is avatar_01, the default avatar, blue is avatar_02, gold is the insignia, and green marks
// files outside the avatar folder.
const QColor kRed(220, 30, 30);
const QColor kBlue(30, 60, 220);
const QColor kGreen(20, 180, 60);
const QColor kGold(230, 180, 20);

// Makes the parent folder first, because QImage::save creates none. A failed save marks the test
// as failed, but the assertion returns only from this helper, so the caller still runs on.
void save_png(const fs::path& path, QSize size, QColor colour) {
    fs::create_directories(path.parent_path());
    QImage image(size, QImage::Format_RGBA8888);
    image.fill(colour);
    ASSERT_TRUE(image.save(QString::fromStdString(path.string()), "PNG")) << path;
}

// QPixmap gives no access to single pixels, so the picture goes through a QImage. QColor built
// from a QRgb drops the alpha, so the result is comparable with kBlue.rgb() but says nothing about
// transparency; tests of that read qAlpha from the raw pixel.
QRgb centre_rgb(const QPixmap& pixmap) {
    const QImage image = pixmap.toImage();
    return QColor(image.pixel(image.width() / 2, image.height() / 2)).rgb();
}
QRgb centre_rgb(const QImage& image) { return QColor(image.pixel(image.width() / 2, image.height() / 2)).rgb(); }

// The pictures on disk that the tests below share. Two good avatars and one good insignia stand
// beside one broken file for each loader, so a test picks the outcome it wants by id or path
// alone.
class ProfileImagesHub : public HubTest {
protected:
    // The files are written before the hub starts, so they are in place however early the
    // application object looks for them.
    void SetUp() override {
        sandbox.use_shipped_assets({"localization.json"});
        save_png(avatars() / "avatar_01.png", {100, 100}, kRed);
        save_png(avatars() / "avatar_02.png", {100, 100}, kBlue);
        // Names a picture but holds none: both decoders refuse it.
        write_file(avatars() / "avatar_03.png", "\x89PNG\r\n\x1a\nbroken");
        // 56x56 is twice the 28x28 an insignia is shown at by default, so a test can tell the
        // file's own pixels from the display size.
        save_png(sandbox.assets / "insignia" / "academy_gold.png", {56, 56}, kGold);
        write_file(sandbox.assets / "insignia" / "broken.png", "not a picture");
        // The name says PNG, the content starts with a GIF signature and then ends, so there is no
        // picture to decode. It lies outside the avatar folder and is reached by path, never by
        // avatar id.
        write_file(broken_file(), "GIF89a?");
        sandbox.start_hub();
    }

    fs::path avatars() const { return sandbox.assets / "avatars"; }
    fs::path broken_file() const { return sandbox.box.root / "download" / "icon.png"; }
    // The file the channel icon of `channel` is cached in.
    fs::path cached_icon(const std::string& channel) {
        // The application works out the path itself, so the tests do not repeat its naming scheme.
        // The probe has no thumbnail URL, yet its path must equal the one found for a full record,
        // since later tests save the icon here and expect it to be picked up.
        const ordered_json probe = {{"youtube_channel_id", channel}, {"public_avatar_source", "youtube_icon"}};
        return app().get_competition_record_youtube_avatar_cache_path(probe).value();
    }
};

TEST_F(ProfileImagesHub, AvatarPhotosFallBackToTheDefaultAvatarWithoutALogLine) {
    LogCapture log;
    struct Case {
        std::string avatar_id;
        int subsample;
        QSize size;
        QRgb colour;
    };
    // A factor of 0 acts like 1, and 100 pixels shrunk by 3 come out as 33. Blanks around an id
    // are ignored. An unknown id, an empty one and one with a path in it all show the red default,
    // which is shrunk by the same factor: no_such_avatar with 2 gives 50x50.
    const Case cases[] = {
        {"avatar_02", 1, {100, 100}, kBlue.rgb()}, {"avatar_02", 0, {100, 100}, kBlue.rgb()},
        {"avatar_02", 2, {50, 50}, kBlue.rgb()},   {"avatar_02", 3, {33, 33}, kBlue.rgb()},
        {" avatar_02 ", 2, {50, 50}, kBlue.rgb()}, {"no_such_avatar", 2, {50, 50}, kRed.rgb()},
        {"", 1, {100, 100}, kRed.rgb()},           {"../avatar_02", 1, {100, 100}, kRed.rgb()},
    };
    for (const Case& c : cases) {
        const QPixmap photo = app().load_avatar_photo(c.avatar_id, c.subsample);
        EXPECT_EQ(photo.size(), c.size) << c.avatar_id << " / " << c.subsample;
        EXPECT_EQ(centre_rgb(photo), c.colour) << c.avatar_id;
    }
    // Checked once after the loop, so it covers each row: a missing avatar is an ordinary case and
    // must not fill the log.
    EXPECT_FALSE(log.contains("Failed to load"));
}

TEST_F(ProfileImagesHub, AnUnreadableAvatarGivesABlankPhotoAndOneLineNamingTheRequestedId) {
    LogCapture log;
    const QPixmap photo = app().load_avatar_photo("avatar_03");
    // An avatar file that exists but cannot be decoded does not fall back to the default avatar as
    // a missing one does. The result is a 1x1 photo, so callers still get a pixmap that is not
    // null.
    EXPECT_EQ(photo.size(), QSize(1, 1));
    EXPECT_EQ(log.count("Failed to load"), 1u);
    // The expected text stops after the colon, because the reason that follows comes from the
    // decoder.
    EXPECT_TRUE(log.contains("Failed to load avatar image avatar_03: ")) << log.text();
}

TEST_F(ProfileImagesHub, PhotoFilesFallBackToTheCallersAvatar) {
    // The sides differ, so the halving below is seen on both: 80x40 becomes 40x20.
    save_png(sandbox.box.root / "icons" / "green.png", {80, 40}, kGreen);
    {
        // The block ends this capture before the next begins, so the count of one further down
        // belongs to the broken file alone.
        LogCapture log;
        // Missing or empty paths take the fallback id (the default avatar when none is given), silently.
        EXPECT_EQ(centre_rgb(app().load_photo_image_file("", "avatar_02")), kBlue.rgb());
        // A path of blanks counts as empty, and with no fallback id the red default avatar is
        // shown.
        EXPECT_EQ(centre_rgb(app().load_photo_image_file("   ")), kRed.rgb());
        EXPECT_EQ(centre_rgb(app().load_photo_image_file((sandbox.box.root / "none.png").string(), "avatar_02")),
                  kBlue.rgb());
        // The blanks around the path are cut before the file is opened. The empty fallback id does
        // not matter here, as the file is found.
        const QPixmap green =
            app().load_photo_image_file("  " + (sandbox.box.root / "icons" / "green.png").string() + " ", "", 2);
        EXPECT_EQ(green.size(), QSize(40, 20));
        EXPECT_EQ(centre_rgb(green), kGreen.rgb());
        EXPECT_FALSE(log.contains("Failed to load"));
    }
    LogCapture log;
    // Unlike a broken avatar id, a broken path still leads to a real picture, the caller's
    // avatar_02 at full size. The log line names the path without the blanks passed here.
    const QPixmap fallback = app().load_photo_image_file(" " + broken_file().string() + " ", "avatar_02", 1);
    EXPECT_EQ(centre_rgb(fallback), kBlue.rgb());
    EXPECT_EQ(fallback.size(), QSize(100, 100));
    EXPECT_EQ(log.count("Failed to load"), 1u);
    EXPECT_TRUE(log.contains("Failed to load avatar image file " + broken_file().string() + ": ")) << log.text();
}

TEST_F(ProfileImagesHub, ABrokenFileFallingBackToABrokenDefaultAvatarLogsBoth) {
    // Overwritten after the hub has started, so the test also relies on the default avatar being
    // read at the load and not kept from start-up.
    write_file(avatars() / "avatar_01.png", "\x89PNG\r\n\x1a\nbroken too");
    LogCapture log;
    // Two steps fail in turn: the file by path, then avatar_01 as its fallback. Each loader writes
    // its own line, hence two, and the chain ends in the 1x1 blank.
    EXPECT_EQ(app().load_photo_image_file(broken_file().string()).size(), QSize(1, 1));
    EXPECT_EQ(log.count("Failed to load"), 2u) << log.text();
    EXPECT_TRUE(log.contains("Failed to load avatar image file " + broken_file().string() + ": "));
    EXPECT_TRUE(log.contains("Failed to load avatar image avatar_01: "));
}

TEST_F(ProfileImagesHub, ThemedAvatarsKeepTheirPixelsAndBakeTheCorners) {
    LogCapture log;
    save_png(sandbox.box.root / "icons" / "big.png", {200, 200}, kGreen);
    // Asks for a display size of 100x100 and a corner radius of 6 for a picture of 200x200 pixels.
    // The display size is only carried along in `size`; the image keeps its 200x200 pixels for
    // sharper drawing.
    const auto themed =
        app().load_ctk_image_file((sandbox.box.root / "icons" / "big.png").string(), "avatar_02", QSize(100, 100), 6);
    EXPECT_EQ(themed.size, QSize(100, 100));
    ASSERT_EQ(themed.image.size(), QSize(200, 200));
    // Rounding is baked into the alpha channel: the corner pixel is cut away, while (100, 0), the
    // middle of the top edge, stays opaque.
    EXPECT_EQ(qAlpha(themed.image.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(themed.image.pixel(100, 0)), 255);
    EXPECT_EQ(centre_rgb(themed.image), kGreen.rgb());

    // With no radius given the corners stay square, so the same corner pixel is opaque here.
    const auto square = app().load_avatar_ctk_image("avatar_02", QSize(72, 72));
    EXPECT_EQ(square.size, QSize(72, 72));
    EXPECT_EQ(square.image.size(), QSize(100, 100));
    EXPECT_EQ(qAlpha(square.image.pixel(0, 0)), 255);

    EXPECT_EQ(centre_rgb(app().load_ctk_image_file("", "avatar_02").image), kBlue.rgb());
    EXPECT_EQ(centre_rgb(app().load_ctk_image_file("missing.png").image), kRed.rgb());
    EXPECT_FALSE(log.contains("Failed to load"));
}

TEST_F(ProfileImagesHub, BrokenThemedImagesAreLoggedAndReplaced) {
    {
        LogCapture log;
        // The themed blank has the size asked for, 64x64, where the plain photo loader gives 1x1.
        // Its transparent centre shows that it is not the default avatar.
        const auto blank = app().load_avatar_ctk_image("avatar_03", QSize(64, 64), 6);
        EXPECT_EQ(blank.image.size(), QSize(64, 64));
        EXPECT_EQ(qAlpha(blank.image.pixel(32, 32)), 0);
        EXPECT_EQ(log.count("Failed to load"), 1u);
        EXPECT_TRUE(log.contains("Failed to load CTk avatar image avatar_03: "));
    }
    LogCapture log;
    const auto fallback = app().load_ctk_image_file(broken_file().string(), "avatar_02");
    EXPECT_EQ(centre_rgb(fallback.image), kBlue.rgb());
    EXPECT_EQ(log.count("Failed to load"), 1u);
    EXPECT_TRUE(log.contains("Failed to load CTk image file " + broken_file().string() + ": "));
}

TEST_F(ProfileImagesHub, InsigniaAreLookedUpByTheirKeyWithABadgeForAMissingOne) {
    LogCapture log;
    // The key is trimmed and lower-cased before it becomes a file name, so this finds
    // academy_gold.png. With no size given the insignia is shown at 28x28.
    const auto gold = app().load_insignia_ctk_image("  Academy_GOLD ");
    EXPECT_EQ(gold.size, QSize(28, 28));
    EXPECT_EQ(gold.image.size(), QSize(56, 56));  // neither resized nor rounded
    EXPECT_EQ(qAlpha(gold.image.pixel(0, 0)), 255);

    // No such file exists, so a badge is drawn at the display size. The size is asserted because
    // the pixels read next must lie inside the image: the corner is transparent, (14, 14) has the
    // fill colour and (14, 0) the outline.
    const auto badge = app().load_insignia_ctk_image("knockout_silver");
    ASSERT_EQ(badge.image.size(), QSize(28, 28));
    EXPECT_EQ(qAlpha(badge.image.pixel(0, 0)), 0);
    EXPECT_EQ(QColor(badge.image.pixel(14, 14)).rgb(),
              QColor(QString::fromUtf8(quelvar::ui::theme::BADGE_PLACEHOLDER.data())).rgb());
    EXPECT_EQ(QColor(badge.image.pixel(14, 0)).rgb(),
              QColor(QString::fromUtf8(quelvar::ui::theme::BADGE_OUTLINE.data())).rgb());
    EXPECT_EQ(app().load_insignia_ctk_image("high_stakes_gold", QSize(40, 40)).image.size(), QSize(40, 40));
    EXPECT_FALSE(log.contains("Failed to load"));

    // A file that exists but cannot be decoded gives a transparent blank and a log line, not the
    // drawn badge. The line names the normalised key, "broken".
    const auto blank = app().load_insignia_ctk_image(" BROKEN ");
    EXPECT_EQ(blank.image.size(), QSize(28, 28));
    EXPECT_EQ(qAlpha(blank.image.pixel(14, 14)), 0);
    EXPECT_TRUE(log.contains("Failed to load CTk insignia image broken: ")) << log.text();
}

TEST_F(ProfileImagesHub, AvatarCacheIdNamesTheIconOnlyWithARecordAndACachedPath) {
    const ordered_json record = {{"youtube_channel_id", " UCabc "}, {"public_avatar_source", "youtube_icon"}};
    // Worked out by the application and put into the expected text below, so the test fixes the
    // key's length and place but not its value. The record's id is padded with blanks, yet the
    // cache id must show it trimmed.
    const std::string key = app().get_competition_record_youtube_avatar_cache_key(record);
    ASSERT_EQ(key.size(), 24u);
    const ordered_json profile = {{"avatar_id", "avatar_02"}};
    struct Case {
        ordered_json profile;
        std::optional<ordered_json> record;
        std::optional<std::string> path;
        std::string expected;
    };
    // The icon form needs a record with a channel id and a path that is not empty; when either is
    // lacking, the local avatar's form is used, with avatar_01 for a null profile.
    // "/cache/icon.png" need not exist: the path is taken as given and not looked up on disk.
    const std::vector<Case> cases = {
        {nullptr, std::nullopt, std::nullopt, "local_avatar:avatar_01"},
        {profile, std::nullopt, std::nullopt, "local_avatar:avatar_02"},
        {profile, record, std::nullopt, "local_avatar:avatar_02"},
        {profile, record, std::string(), "local_avatar:avatar_02"},
        {profile, record, std::string("/cache/icon.png"), "youtube_icon:UCabc:" + key},
        {profile, ordered_json{{"youtube_channel_id", ""}, {"youtube_channel_thumbnail_url", "https://i/x"}},
         std::string("/cache/icon.png"), "local_avatar:avatar_02"},
        {profile, ordered_json::object(), std::string("/cache/icon.png"), "local_avatar:avatar_02"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(app().get_profile_avatar_cache_id(c.profile, c.record, c.path), c.expected) << c.expected;
    }
}

TEST_F(ProfileImagesHub, ProfilePhotoShowsTheCachedIconElseAsksForItsDownload) {
    // The profile asks for the channel's icon, but avatar_02 stays its own avatar and is what
    // shows until that icon is cached.
    app().data.local_profile = {
        {"avatar_id", "avatar_02"}, {"leaderboard_avatar_source", "youtube_icon"}, {"youtube_channel_id", "UCme"}};
    // The icon is known from the tracked submission but not downloaded yet.
    app().set_competition_submission_record({{"youtube_channel_id", "UCme"},
                                             {"status", "accepted"},
                                             {"youtube_channel_thumbnail_url", "https://img/me.jpg"}});
    EXPECT_EQ(centre_rgb(app().load_profile_avatar_photo(nullptr, std::nullopt, std::nullopt, 1)), kBlue.rgb());
    // Its download starts at once (nothing else is running) and is still under way here.
    const auto asked = [this] {
        // Waiting and running downloads are added up, so the count does not depend on whether the
        // request has left the queue yet.
        return app().competition.youtube_avatar_download_queue.size() +
               app().competition.youtube_avatar_downloads_in_progress.size();
    };
    ASSERT_EQ(asked(), 1u);
    // Asked again while it runs: not asked twice.
    std::ignore = app().load_profile_avatar_photo();
    EXPECT_EQ(asked(), 1u);
    EXPECT_EQ(app().get_profile_avatar_cache_id(), "local_avatar:avatar_02");

    // Putting a file at the cache path stands for a finished download. Its 88x88 size and green
    // colour both differ from the avatar's.
    save_png(cached_icon("UCme"), {88, 88}, kGreen);
    const auto record = app().get_profile_youtube_avatar_record();
    ASSERT_TRUE(record);
    const auto path = app().get_competition_record_youtube_avatar_path_if_cached(*record);
    ASSERT_TRUE(path);
    // The same call as at the start now gives the icon, so the earlier fallback must not have been
    // remembered.
    const QPixmap icon = app().load_profile_avatar_photo(nullptr, std::nullopt, std::nullopt, 1);
    EXPECT_EQ(icon.size(), QSize(88, 88));
    EXPECT_EQ(centre_rgb(icon), kGreen.rgb());
    EXPECT_EQ(app().get_profile_avatar_cache_id(nullptr, record, path),
              "youtube_icon:UCme:" + app().get_competition_record_youtube_avatar_cache_key(*record));
    // A record and path the caller passes are used as they are, even empty ones.
    EXPECT_EQ(centre_rgb(app().load_profile_avatar_photo(nullptr, ordered_json(), std::string(), 1)), kBlue.rgb());

    // A gallery picture of the avatar pictures and badges side by side.
    QWidget strip;
    // The strip owns the layout and the labels through Qt's parent links, so they are deleted with
    // it at the end of the test.
    auto* layout = new QHBoxLayout(&strip);
    auto add = [&](const QPixmap& pixmap) {
        auto* label = new QLabel(&strip);
        label->setPixmap(pixmap);
        layout->addWidget(label);
    };
    add(app().load_ctk_image_file(*path, "avatar_02", QSize(100, 100), 6).pixmap());
    add(app().load_avatar_ctk_image("avatar_01", QSize(72, 72)).pixmap());
    add(app().load_insignia_ctk_image("academy_gold", QSize(40, 40)).pixmap());
    add(app().load_insignia_ctk_image("knockout_silver", QSize(40, 40)).pixmap());
    add(app().load_insignia_ctk_image("high_stakes_gold").pixmap());
    EXPECT_FALSE(quelvar::testing::save_to_gallery(strip, "profile_avatar_and_insignia").empty());
}

TEST_F(ProfileImagesHub, ACachedIconThatIsTooBigOrNoFileShowsTheOwnAvatarInstead) {
    app().data.local_profile = {
        {"avatar_id", "avatar_02"}, {"leaderboard_avatar_source", "youtube_icon"}, {"youtube_channel_id", "UCme"}};
    app().set_competition_submission_record({{"youtube_channel_id", "UCme"},
                                             {"status", "accepted"},
                                             {"youtube_channel_thumbnail_url", "https://img/me.jpg"}});
    const fs::path icon = cached_icon("UCme");
    struct Case {
        const char* name;
        std::function<void()> make;
    };
    // Each entry puts something at the cache path that exists but must not be loaded. A FIFO is
    // the hardest: opening one for reading blocks until a writer comes, so the loader must turn it
    // down beforehand or the test would hang.
    const Case cases[] = {
        // Decodes fine, but to 25 million pixels.
        {"a huge picture", [&] { save_png(icon, {5000, 5000}, kGreen); }},
        {"a picture padded to 40 MiB",
         [&] {
             // Growing the file adds zero bytes behind a complete 88x88 picture. The picture
             // itself is small and sound, so only the file's size, 41,943,040 bytes, can be the
             // reason to refuse it.
             save_png(icon, {88, 88}, kGreen);
             fs::resize_file(icon, 40u * 1024 * 1024);
         }},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(icon.c_str(), 0600), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        // The previous entry must go first, as mkfifo fails on a path that exists. The error code
        // overload keeps the first round, with nothing there yet, from throwing.
        fs::remove(icon, ec);
        c.make();
        // The lookup still reports the icon as cached, so the refusal tested below happens in the
        // loading.
        ASSERT_TRUE(app().get_competition_record_youtube_avatar_path_if_cached(*app().get_profile_youtube_avatar_record()));
        LogCapture log;
        const QPixmap photo = app().load_profile_avatar_photo(nullptr, std::nullopt, std::nullopt, 1);
        EXPECT_EQ(centre_rgb(photo), kBlue.rgb());
        EXPECT_EQ(photo.size(), QSize(100, 100));
        EXPECT_TRUE(log.contains("Failed to load avatar image file " + icon.string() + ": ")) << log.text();
    }
}

}  // namespace
