// The nickname as typed (one line, at most 30 code points, nothing else touched) and the name
// stored with results (the same, trimmed).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/values.h"
#include "services/profile/local_profile.h"
#include "services/progress/career.h"

namespace quelvar::testing::nickname_test {

TEST(TypedNickname, TypedNameStaysOneLineOfThirtyCodePoints) {
    // Each letter takes two bytes in UTF-8, so the text is 60 bytes long. A limit counted in bytes
    // would stop after 15 letters.
    const std::string thirty_cyrillic = [] {
        std::string text;
        for (int i = 0; i < 30; ++i) text += "Ж";
        return text;
    }();
    // One typed text with its two results: normalised is the text while typing, stored is the name
    // that goes with results.
    struct Case {
        const char* name;
        std::string typed;
        std::string normalised;
        std::string stored;
    };
    // The cut comes before the trim: five blanks and 30 letters are cut to five blanks and 25
    // letters, and the stored name keeps those 25.
    const std::vector<Case> cases = {
        {"CR LF between letters: two blanks", "Ada\r\nLove", "Ada  Love", "Ada  Love"},
        {"a lone CR and a lone LF", "A\rB\nC", "A B C", "A B C"},
        {"31 letters keep 30", std::string(31, 'x'), std::string(30, 'x'), std::string(30, 'x')},
        {"code points, not bytes", thirty_cyrillic + "Ж", thirty_cyrillic, thirty_cyrillic},
        {"an emoji is one", std::string(29, 'a') + "🏁🏁", std::string(29, 'a') + "🏁", std::string(29, 'a') + "🏁"},
        {"outer blanks stay while typing", "  Ada  ", "  Ada  ", "Ada"},
        {"inner blanks are not collapsed", "A   B", "A   B", "A   B"},
        {"leading blanks count towards 30", "     " + std::string(30, 'a'), "     " + std::string(25, 'a'),
         std::string(25, 'a')},
        {"only blanks store nothing", "    ", "    ", ""},
        {"a line break alone", "\n", " ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string normalised = ::quelvar::profile::normalize_player_name(c.typed);
        EXPECT_EQ(normalised, c.normalised);
        // The text can be normalised again at each keystroke without shifting or shrinking.
        EXPECT_EQ(::quelvar::profile::normalize_player_name(normalised), normalised) << "a second pass changes nothing";
        // Takes the raw text and not the normalised one, so it has to apply the line-break and
        // length rules itself.
        EXPECT_EQ(::quelvar::progress::effective_player_name(c.typed), c.stored);
    }
}

}  // namespace quelvar::testing::nickname_test
