// The four preview slots as a screen shows them, pictured for the gallery: before anything is
// drawn, with the pictures of a drawn race from a small game folder, with text tiles where no
// picture exists, and the drawn race at a user factor of 1.5.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include "config/constants.h"
#include "fixtures/qt_app.h"
#include "fixtures/temp_dir.h"
#include "ui/foundation/theme.h"
#include "ui/foundation/tooltip.h"
#include "ui/widgets/preview_image.h"
#include "ui/widgets/preview_slot.h"

namespace {

namespace fs = std::filesystem;
namespace ui = quelvar::ui;
namespace theme = quelvar::ui::theme;
using nlohmann::ordered_json;
using quelvar::testing::ensure_qapplication;
using quelvar::testing::save_image;
using quelvar::testing::save_to_gallery;
using quelvar::testing::TempDir;

// Pictures of the kind the game and our assets hold, drawn here.
void write_pictures(const quelvar::selection::PreviewFolders& folders) {
    // ASSERT_TRUE needs a function returning void, and a failure leaves only this function. The
    // calling test goes on and then fails on the pictures it lacks.
    QImage sky(640, 360, QImage::Format_RGB32);
    {
        // Each painter lives in its own block so that its destructor ends the painting before the
        // image is saved.
        QPainter p(&sky);
        QLinearGradient blue(0, 0, 0, 360);
        blue.setColorAt(0, QColor(40, 110, 200));
        blue.setColorAt(1, QColor(170, 210, 240));
        p.fillRect(sky.rect(), blue);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(255, 214, 80));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(470, 110), 55, 55);
        p.fillRect(0, 300, 640, 60, QColor(70, 120, 60));
    }
    ASSERT_TRUE(save_image(sky, folders.assets_dir / "time_day.png"));

    QImage clouds(800, 450, QImage::Format_RGB32);
    {
        QPainter p(&clouds);
        QLinearGradient grey(0, 0, 0, 450);
        grey.setColorAt(0, QColor(90, 130, 180));
        grey.setColorAt(1, QColor(200, 215, 230));
        p.fillRect(clouds.rect(), grey);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(245, 245, 250));
        // Only the first entry names std::array. It fixes the element type, and the braced entries
        // after it convert to that type.
        for (const auto& [x, y, r] : {std::array{150, 140, 60},
                                      {230, 120, 80},
                                      {320, 150, 55},
                                      {560, 260, 70},
                                      {640, 240, 90},
                                      {720, 270, 50}}) {
            // Whole-number division flattens each circle to two thirds of its height, so a radius
            // of 80 gives 53 vertically.
            p.drawEllipse(QPoint(x, y), r, r * 2 / 3);
        }
    }
    // The folder name must match the weather ID in kDrawnRace, because the lookup is given only
    // the race and the two root folders.
    ASSERT_TRUE(save_image(clouds, folders.game_dir / "content" / "weather" / "sol_clouds" / "preview.jpg"));

    // A track map: an outline on a transparent ground, as the game's layout previews are.
    QImage map(600, 350, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels. Without this fill the ground would be noise, and the
    // later check for a transparent corner could fail at random.
    map.fill(Qt::transparent);
    {
        QPainter p(&map);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath outline;
        outline.moveTo(110, 250);
        outline.cubicTo(60, 120, 200, 40, 300, 90);
        outline.cubicTo(380, 130, 430, 50, 500, 110);
        outline.cubicTo(560, 170, 470, 290, 360, 270);
        // The straight stretch back to the start closes the outline. The painter has no brush set,
        // so the inside stays transparent.
        outline.lineTo(110, 250);
        p.setPen(QPen(QColor(240, 240, 240), 14, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(outline);
        p.setPen(QPen(QColor(245, 166, 35), 6));
        // A short start line across that straight, which passes at a height of about 260 where x
        // is 230.
        p.drawLine(QPointF(230, 242), QPointF(230, 272));
    }
    // The path uses both the track ID and the layout ID of kDrawnRace, so the picture is found
    // only when the two are combined.
    ASSERT_TRUE(
        save_image(map, folders.game_dir / "content" / "tracks" / "ks_vallelunga" / "ui" / "club" / "preview.png"));

    QImage car(1024, 576, QImage::Format_RGB32);
    {
        QPainter p(&car);
        QLinearGradient floor(0, 0, 0, 576);
        floor.setColorAt(0, QColor(30, 30, 34));
        floor.setColorAt(1, QColor(80, 80, 88));
        p.fillRect(car.rect(), floor);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(190, 30, 40));
        p.drawRoundedRect(QRectF(200, 260, 620, 130), 50, 50);
        p.drawRoundedRect(QRectF(360, 190, 300, 110), 45, 45);
        p.setBrush(QColor(20, 20, 20));
        p.drawEllipse(QPointF(340, 395), 62, 62);
        p.drawEllipse(QPointF(690, 395), 62, 62);
        p.setBrush(QColor(150, 180, 210));
        p.drawRoundedRect(QRectF(390, 210, 240, 60), 25, 25);
    }
    // The race names no skin, so the picture must be found from the car ID alone by looking into
    // its skins folder.
    ASSERT_TRUE(save_image(car, folders.game_dir / "content" / "cars" / "ks_scg" / "skins" / "00_red" / "preview.jpg"));
}

// A small host with the four slots of a screen, built as the screens build them.
struct SlotHost {
    // Owns the whole widget tree. The cards hold plain pointers into it, so they are valid only as
    // long as the host lives.
    std::unique_ptr<QWidget> host = std::make_unique<QWidget>();
    std::array<ui::PreviewSlotWidgets, 4> cards;

    SlotHost() {
        host->setObjectName(QStringLiteral("host"));
        // The selector names the object, so the background applies to the host alone and is not
        // inherited by the labels and rows inside it.
        host->setStyleSheet(QStringLiteral("QWidget#host { background: %1; }").arg(QString::fromLatin1(theme::BG)));
        auto* layout = new QVBoxLayout(host.get());
        // The scale is read while the host is being built, so a test must call theme::set_scale
        // before it creates a SlotHost.
        const int pad = theme::scale(theme::PAD_MD);
        layout->setContentsMargins(pad, pad, pad, pad);
        // Left without a layout on purpose of the build: the first build_slot_widgets call gives
        // it the grid that the other three slots then share.
        auto* row = new QWidget(host.get());
        layout->addWidget(row);
        for (std::size_t i = 0; i < cards.size(); ++i) cards[i] = ui::build_slot_widgets(row, static_cast<int>(i));
    }

    // What a screen does when a spin stops: the picture or text tile, and the title.
    void show_race(const quelvar::selection::PreviewFolders& folders, const ordered_json& race,
                   const std::array<std::string, 4>& captions, std::vector<std::string>& log) {
        for (std::size_t i = 0; i < cards.size(); ++i) {
            // Cards, captions and slot names are matched by index alone, so captions must follow
            // PREVIEW_SLOT_ORDER: time, weather, track, car.
            const std::string_view slot = quelvar::config::PREVIEW_SLOT_ORDER[i];
            const QPixmap image = ui::build_preview_image(folders, race, slot, captions[i], std::nullopt,
                                                          [&](const std::string& line) { log.push_back(line); });
            // The pixmap is set as it comes, without scaling, so build_preview_image has to return
            // it at the label's size for the current scale.
            cards[i].image_label->setPixmap(image);
            // Takes the whole card and not just the title label, because the full name of a
            // clipped title is also offered as a tooltip on the picture.
            ui::show_slot_title(cards[i], QString::fromStdString(captions[i]));
        }
    }

    void show() {
        // Sizes the host to its content first. Showing it and handling the events then lets the
        // nested layouts settle before a test reads sizes or saves the picture.
        host->adjustSize();
        host->show();
        QApplication::processEvents();
    }
};

const ordered_json kDrawnRace = {
    {"sun", "14:30"},
    {"weather", {{"ID", "sol_clouds"}, {"Name", "Scattered Clouds"}, {"Weather_Type", "17"}}},
    {"track", {{"ID", "ks_vallelunga"}, {"ID_layout", "club"}, {"Name", "Vallelunga Club Circuit"}}},
    {"car", {{"ID", "ks_scg"}, {"Name", "Scuderia Glickenhaus SCG 003C Competizione Evo"}}},
};
const std::array<std::string, 4> kDrawnCaptions = {"14:30", "Scattered Clouds", "Vallelunga Club Circuit",
                                                   "Scuderia Glickenhaus SCG 003C Competizione Evo"};

// Every test gets its own temporary folder, and the theme scale is reset on both sides because one
// test changes it.
class PreviewSlotsGallery : public ::testing::Test {
protected:
    void SetUp() override {
        ensure_qapplication();
        theme::reset_scale();
    }
    void TearDown() override { theme::reset_scale(); }

    TempDir dir;
    // Initialised from dir, so it must stay declared after it: members are built in the order of
    // their declaration.
    quelvar::selection::PreviewFolders folders{dir / "game", dir / "assets"};
};

TEST_F(PreviewSlotsGallery, Empty) {
    SlotHost view;
    view.show();
    for (const auto& card : view.cards) {
        EXPECT_TRUE(card.title_label->text().isEmpty());
        // A slot without a race shows no pixmap at all, which differs from the text tile used when
        // a race has no picture.
        EXPECT_TRUE(card.image_label->pixmap().isNull());
    }
    save_to_gallery(*view.host, "preview_slots_empty");
}

TEST_F(PreviewSlotsGallery, DrawnPicturesAtTwoScales) {
    write_pictures(folders);
    for (const auto& [factor, name] : {std::pair{1.0, "preview_slots_drawn"}, {1.5, "preview_slots_scale_150"}}) {
        // Set before the host is built, since slots and pictures take their sizes from the current
        // factor. The files are written once and serve both factors.
        theme::set_scale(factor);
        SlotHost view;
        std::vector<std::string> log;
        view.show_race(folders, kDrawnRace, kDrawnCaptions, log);
        view.show();
        // The message is evaluated only when the check fails, so front() is never called on an
        // empty log.
        EXPECT_TRUE(log.empty()) << log.front();
        for (std::size_t i = 0; i < view.cards.size(); ++i) {
            const QPixmap image = view.cards[i].image_label->pixmap();
            // Shown one to one over the picture area: nothing resampled on screen.
            EXPECT_EQ(image.deviceIndependentSize().toSize(), view.cards[i].image_label->size()) << factor << i;
            // Equal in raw pixels as well as in device-independent size, so the pixmap carries a
            // ratio of 1 here and one image pixel covers one label pixel.
            EXPECT_EQ(image.size(), view.cards[i].image_label->size()) << factor << i;
        }
        // The track map's transparent ground lets the picture area show through.
        const QImage track = view.cards[2].image_label->pixmap().toImage();
        // The outline stays far from this corner, so any opacity here would mean that a ground was
        // painted in behind the map.
        EXPECT_EQ(track.pixelColor(1, 1).alpha(), 0);
        EXPECT_EQ(view.cards[0].title_label->text(), QStringLiteral("14:30"));
        EXPECT_TRUE(view.cards[3].title_label->text().endsWith(QChar(0x2026)));
        save_to_gallery(*view.host, name);
    }
}

TEST_F(PreviewSlotsGallery, TextTilesWhereThereIsNoPicture) {
    // No pictures are written in this test, so no ID here can lead to a file. The car ID also
    // climbs out of the cars folder, and the expected outcome is the same plain tile.
    const ordered_json race = {
        {"sun", "14:30"},
        {"weather", {{"ID", "sol_light_rain"}, {"Name", "Light Rain"}, {"Weather_Type", "6"}}},
        {"track", {{"ID", "rt_nordschleife"}, {"ID_layout", "endurance"}, {"Name", "x"}}},
        {"car", {{"ID", "../../secrets"}, {"Name", "Alfa Romeo Giulietta QV Launch Edition"}}},
    };
    const std::array<std::string, 4> captions = {"14:30", "Light Rain",
                                                 "Nordschleife Tourist Endurance 24h Layout Extended",
                                                 "Alfa Romeo Giulietta QV Launch Edition"};
    SlotHost view;
    std::vector<std::string> log;
    view.show_race(folders, race, captions, log);
    view.show();
    // A missing picture is an ordinary case and must not write a log line.
    EXPECT_TRUE(log.empty());
    // The time slot must be pixel for pixel the tile that make_preview_image draws for the same
    // text at the current scale.
    EXPECT_EQ(view.cards[0].image_label->pixmap().toImage(),
              ui::make_preview_image(std::nullopt, QStringLiteral("14:30")).toImage());
    for (const auto& card : view.cards) {
        const QImage tile = card.image_label->pixmap().toImage();
        // The corner holds the tile's fill colour, which tells a text tile from a transparent or
        // empty picture.
        EXPECT_EQ(tile.pixelColor(0, 0), QColor(36, 36, 36));
    }
    save_to_gallery(*view.host, "preview_slots_text_tiles");
}

// Adds nothing to its base; it gives these tests a suite name of their own while keeping the
// folders and the scale reset.
class PreviewTileFault : public PreviewSlotsGallery {};

// A name too long for its tile was cut at both edges of the tile, mid-word, with nothing to say
// so and no way to read the rest.
TEST_F(PreviewTileFault, ALongNameEndsInAnEllipsisInsideTheTileAndReadsWholeOnHover) {
    struct Case {
        const char* name;
        // Whether the name is too long to show whole. One flag covers both the ellipsis in the
        // tile and the tooltip on the card.
        bool cut;
    };
    const std::vector<Case> cases = {
        {"Light Rain", false},
        {"Nordschleife Tourist Endurance 24h Layout Extended", true},  // more letters than a tile takes
        {"WWWWWWWWWWWWWWWWWWWWWW", true},                               // few letters, each wide
        {"Vallelunga Club Circuit", false},
    };
    const QColor fill(36, 36, 36);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        const QImage tile = ui::make_preview_image(std::nullopt, name).toImage();
        // The ink stays clear of both edges: nothing of the name is cut off by the tile.
        for (int y = 0; y < tile.height(); ++y) {
            // Two columns at each side are checked over the full height, so text that merely
            // touches an edge is caught too.
            for (const int x : {0, 1, tile.width() - 2, tile.width() - 1}) {
                // Fatal, so one bad tile reports its first wrong pixel instead of hundreds. It
                // also ends the test, leaving the remaining names unchecked.
                ASSERT_EQ(tile.pixelColor(x, y), fill) << x << "," << y;
            }
        }
        EXPECT_EQ(ui::preview_tile_text(name).endsWith(QChar(0x2026)), c.cut);

        SlotHost view;
        // Only the car has an entry. The other three slots are drawn with no data and empty
        // captions, which the helper has to cope with.
        const ordered_json race = {{"car", {{"ID", "no_picture"}, {"Name", c.name}}}};
        std::vector<std::string> log;
        view.show_race(folders, race, {"", "", "", c.name}, log);
        view.show();
        // The name can be read by hovering over either the title or the picture, so both are
        // checked. The casts give the list a single element type.
        for (const QWidget* owner : {static_cast<QWidget*>(view.cards[3].title_label),
                                     static_cast<QWidget*>(view.cards[3].image_label)}) {
            const ui::Tooltip* tooltip = ui::slot_name_tooltip(owner);
            if (!c.cut) {
                // No tooltip object and a disabled one are both accepted, since neither shows
                // anything on hover.
                EXPECT_TRUE(!tooltip || tooltip->is_disabled()) << owner->objectName().toStdString();
                continue;
            }
            if (!tooltip) {
                // Records the failure and moves on to the other widget, because the checks below
                // would dereference a null pointer.
                ADD_FAILURE() << "no tooltip on " << owner->objectName().toStdString();
                continue;
            }
            EXPECT_FALSE(tooltip->is_disabled());
            EXPECT_EQ(tooltip->get(), name);
        }
        // A name that fits after one that did not takes the tooltip away again.
        ui::show_slot_title(view.cards[3], QStringLiteral("Spa"));
        // The same card is reused on purpose: a tooltip left over from the long name would show
        // the wrong text over the new one.
        const ui::Tooltip* after = ui::slot_name_tooltip(view.cards[3].image_label);
        EXPECT_TRUE(!after || after->is_disabled());
    }
}

}  // namespace
