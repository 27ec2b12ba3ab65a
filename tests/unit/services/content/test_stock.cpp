// Authors sorted into stock, DLC and mod content, and the sets naming the game's own content.
#include <gtest/gtest.h>

#include "config/constants.h"
#include "services/content/stock.h"

namespace content = quelvar::content;
using content::ordered_json;
using quelvar::config::DLC_LABELS;

namespace {

// The author is trimmed and then compared with regard to case, so "DLC4 " counts as the game's own
// and is shown as "Kunos", while "dlc4" stays a mod author under its own name. A label also has to
// be in DLC_LABELS: "DLC11" is, "DLC12" is not. Blank text is neither stock nor mod, so the two
// predicates are not opposites and one cannot replace the negation of the other.
TEST(ContentAuthors, ClassifiesStockDlcModAndNoAuthor) {
    struct Case {
        const char* author;
        bool kunos;
        bool mod;
        const char* display;
    };
    const std::vector<Case> cases = {
        {"Kunos", true, false, "Kunos"},
        {"  Kunos ", true, false, "Kunos"},
        {"DLC4", true, false, "Kunos"},
        {"DLC4 ", true, false, "Kunos"},
        {"DLC11", true, false, "Kunos"},
        {"DLC12", false, true, "DLC12"},
        {"kunos", false, true, "kunos"},
        {"dlc4", false, true, "dlc4"},
        {"", false, false, ""},
        {"   ", false, false, ""},
        {" Peter Boese ", false, true, "Peter Boese"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("author '") + c.author + "'");
        EXPECT_EQ(content::is_kunos_author(c.author, DLC_LABELS), c.kunos);
        EXPECT_EQ(content::is_mod_author(c.author, DLC_LABELS), c.mod);
        EXPECT_EQ(content::get_author_display_name(c.author, DLC_LABELS), c.display);
    }
}

// The presence of the Author key decides, not its value: an empty or null Author gives "" and
// Origin is not consulted. Input that is not an object gives "" as well, so the bare string
// "Kunos" is not taken for an author.
TEST(ContentAuthors, ReadsTheAuthorColumnElseTheOlderOriginColumn) {
    struct Case {
        const char* label;
        ordered_json row;
        const char* author;
    };
    const std::vector<Case> cases = {
        {"author column", {{"Author", " Maker "}}, "Maker"},
        {"empty author wins over origin", {{"Author", ""}, {"Origin", "Someone"}}, ""},
        {"author without value wins over origin", {{"Author", nullptr}, {"Origin", "Someone"}}, ""},
        {"origin without author column", {{"Origin", "  Someone  "}}, "Someone"},
        {"neither", {{"ID", "x"}}, ""},
        {"not a record", ordered_json("Kunos"), ""},
        {"null", ordered_json(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(content::get_content_author(c.row), c.author);
    }
}

// Lookups are exact and keep case. Both "silverstone" and "ks_silverstone_national" are tracks but
// "silverstone_national" is not, so an id must not have its "ks_" prefix added or removed before
// the lookup.
TEST(ContentStock, NamesExactlyTheGamesOwnContent) {
    struct Case {
        const char* id;
        bool track;
        bool car;
        bool weather;
    };
    const std::vector<Case> cases = {
        {"ks_silverstone_national", true, false, false},
        {"silverstone", true, false, false},
        {"silverstone_national", false, false, false},
        {"trento-bondone", true, false, false},
        {"Spa", false, false, false},
        {"lotus_exige_240", false, true, false},
        {"lotus_exige_240_s3", false, true, false},
        {"Lotus_Exige_240", false, false, false},
        {"p4-5_2011", false, true, false},
        {"tatuusfa1", false, true, false},
        {"3_clear", false, false, true},
        {"7_heavy_clouds", false, false, true},
        {"sol_01_clear", false, false, false},
        {"base_rain", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(content::KUNOS_TRACKS.contains(c.id), c.track);
        EXPECT_EQ(content::KUNOS_CARS.contains(c.id), c.car);
        EXPECT_EQ(content::KUNOS_WEATHER.contains(c.id), c.weather);
    }
    // The sizes catch an entry added or dropped among the ids that the table above does not
    // sample. A deliberate change to one of the sets has to change its number here too.
    EXPECT_EQ(content::KUNOS_TRACKS.size(), 21u);
    EXPECT_EQ(content::KUNOS_CARS.size(), 59u);
    EXPECT_EQ(content::KUNOS_WEATHER.size(), 7u);
}

// The strings must match the verdict names that compute_car_verdict returns, since a renamed
// verdict would simply miss the set and let the car through.
TEST(ContentStock, OnlyVeryHardCarsStayOffNarrowTracks) {
    EXPECT_TRUE(content::NARROW_INCOMPATIBLE_CAR_VERDICTS.contains("very_hard"));
    EXPECT_FALSE(content::NARROW_INCOMPATIBLE_CAR_VERDICTS.contains("hard"));
}

}  // namespace
