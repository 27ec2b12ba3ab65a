// The buttons under the selected lesson, the diploma funnel and the improvement target, over the
// shipped catalogue and records the player reaches.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "services/modes/academy/catalogue.h"
#include "services/modes/academy/funnel.h"
#include "services/modes/academy/lesson_buttons.h"
#include "services/modes/academy/progress.h"

#include "unit/services/modes/academy/shipped_catalogue.h"

namespace {

namespace academy = quelvar::academy;
using nlohmann::ordered_json;

const ordered_json& catalogue() { return quelvar::testing::shipped_academy_catalogue(); }

// Dereferences the look-up without a check, so it may only be given ids that the shipped catalogue
// contains.
const ordered_json& lesson(const char* id) { return *academy::get_academy_lesson_by_id(catalogue(), id); }

// Stars for lessons 1..9 in order, the completed ones named; the diploma's effective result is a
// fixed tier.
ordered_json progress_of(std::vector<int> stars, std::vector<std::string> completed = {}, int current = 0,
                         bool page_reached = false) {
    // Lessons past the end of the list get no entry here, so a short list stands for a player who
    // has not reached them.
    ordered_json counts = ordered_json::object();
    for (std::size_t q = 0; q < stars.size(); ++q) counts["lesson_0" + std::to_string(q + 1)] = stars[q];
    return academy::get_normalized_academy_progress({{"lesson_star_counts", counts},
                                                     {"completed_lesson_ids", completed},
                                                     {"current_lesson_index", current},
                                                     {"diploma_page_reached", page_reached}},
                                                    catalogue());
}

// Ignores both arguments and answers with the same star count. The number is captured by value,
// because the callback is used after this function has returned.
academy::EffectiveResult tier(int stars) {
    return [stars](const ordered_json&, const ordered_json&) { return ordered_json{{"star_count", stars}}; };
}

// Gives back the key unchanged, as for a language without that text, which leads to the missing
// title message in the improvement test.
const academy::Translate no_tr = [](const std::string& key) { return key; };

TEST(AcademyButtons, StartAndDiplomaTexts) {
    const ordered_json fresh = progress_of({});
    // Differs from the fresh record only in the completed diploma, so a different button text
    // between the two comes from the claim.
    const ordered_json claimed = progress_of({}, {"lesson_diploma"});
    const academy::AcademyButtonInputs open{catalogue(), fresh, tier(0)};
    const academy::AcademyButtonInputs done{catalogue(), claimed, tier(0)};
    // A plain lesson offers a repeat only at 3 stars. The diploma offers an improvement only when
    // it is claimed and its result is 1 or 2: at 3 nothing is left to gain, and at 0 there is no
    // tier to improve. The in member is a reference, so both inputs have to outlive the table.
    const struct { const academy::AcademyButtonInputs& in; const char* lesson; ordered_json result; const char* want; } cases[] = {
        {open, "lesson_01", {{"star_count", 3}}, "academy_btn_repeat"},
        {open, "lesson_01", {{"star_count", 2}}, "academy_btn_start"},
        {open, "lesson_01", {{"star_count", 0}}, "academy_btn_start"},
        {open, "lesson_01", nullptr, "academy_btn_start"},
        {open, "lesson_diploma", {{"star_count", 2}}, "academy_btn_claim_diploma"},
        {done, "lesson_diploma", {{"star_count", 1}}, "academy_btn_improve_diploma"},
        {done, "lesson_diploma", {{"star_count", 2}}, "academy_btn_improve_diploma"},
        {done, "lesson_diploma", {{"star_count", 3}}, "academy_btn_claim_diploma"},
        {done, "lesson_diploma", {{"star_count", 0}}, "academy_btn_claim_diploma"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(academy::get_academy_start_button_style(c.in, lesson(c.lesson), c.result)["text_key"], c.want)
            << c.lesson << " " << c.result.dump();
    }
    // With no lesson given the catalogue's diploma lesson decides whether it was claimed.
    EXPECT_EQ(academy::get_academy_finalize_button_text_key(done, {{"star_count", 2}}, nullptr),
              "academy_btn_improve_diploma");
    const ordered_json no_diploma = {{"lessons", {{{"lesson_id", "a"}}}}};
    const academy::AcademyButtonInputs bare{no_diploma, claimed, tier(0)};
    // The record does list lesson_diploma as completed, but this catalogue has no diploma lesson
    // to match it, so it counts as unclaimed.
    EXPECT_EQ(academy::get_academy_finalize_button_text_key(bare, {{"star_count", 2}}, nullptr),
              "academy_btn_claim_diploma");
}

TEST(AcademyButtons, NextTextAndEnabled) {
    // Two records with all nine lessons starred. The first has only 2 stars on lesson_09, which is
    // enough to keep the funnel shut; the second has 3 everywhere and stands on lesson_03.
    const ordered_json waiting = progress_of({3, 3, 3, 3, 3, 3, 3, 3, 2}, {"lesson_09"});
    const ordered_json funnel = progress_of({3, 3, 3, 3, 3, 3, 3, 3, 3}, {}, 2);
    const academy::AcademyButtonInputs w{catalogue(), waiting, tier(2)};
    const academy::AcademyButtonInputs f{catalogue(), funnel, tier(2)};
    EXPECT_FALSE(academy::is_academy_diploma_funnel_active(catalogue(), waiting));
    EXPECT_TRUE(academy::is_academy_diploma_funnel_active(catalogue(), funnel));

    EXPECT_EQ(academy::get_academy_next_button_text_key(w, lesson("lesson_08"), 7), "academy_btn_next");
    // Index 8 is the last lesson before the diploma, so the button names the diploma instead of a
    // next lesson.
    EXPECT_EQ(academy::get_academy_next_button_text_key(w, lesson("lesson_09"), 8), "academy_btn_claim_diploma");
    // The same index with something that is no lesson keeps the plain text.
    EXPECT_EQ(academy::get_academy_next_button_text_key(w, "not a lesson", 8), "academy_btn_next");
    // While the funnel is active the diploma text shows on any lesson, even on the third, where
    // the button would otherwise say next.
    EXPECT_EQ(academy::get_academy_next_button_text_key(f, lesson("lesson_03"), 2), "academy_btn_claim_diploma");
    const ordered_json claimed_funnel = progress_of({3, 3, 3, 3, 3, 3, 3, 3, 3}, {"lesson_diploma"}, 2);
    EXPECT_EQ(academy::get_academy_next_button_text_key({catalogue(), claimed_funnel, tier(2)}, lesson("lesson_03"), 2),
              "academy_btn_improve_diploma");

    // In the funnel the button works on each of the nine lessons, whatever id is passed. Index 9
    // is the diploma itself, with no lesson after it, so the button is off in both records.
    for (int index = 0; index < 9; ++index) EXPECT_TRUE(academy::get_academy_next_button_enabled(f, index, "x")) << index;
    EXPECT_FALSE(academy::get_academy_next_button_enabled(f, 9, "lesson_diploma"));
    EXPECT_FALSE(academy::get_academy_next_button_enabled(w, 9, "lesson_diploma"));
    // Outside the funnel a single star on the current lesson is enough to move on, and 0 is not.
    const ordered_json zero = progress_of({0});
    EXPECT_FALSE(academy::get_academy_next_button_enabled({catalogue(), zero, tier(0)}, 0, "lesson_01"));
    EXPECT_TRUE(academy::get_academy_next_button_enabled({catalogue(), progress_of({1}), tier(0)}, 0, "lesson_01"));
    // Moving on to the diploma needs lesson_09 completed, not only starred.
    const ordered_json starred = progress_of({3, 3, 3, 3, 3, 3, 3, 3, 2});
    EXPECT_FALSE(academy::get_academy_next_button_enabled({catalogue(), starred, tier(0)}, 8, "lesson_09"));
    EXPECT_TRUE(academy::get_academy_next_button_enabled(w, 8, "lesson_09"));
}

TEST(AcademyButtons, ImprovementTarget) {
    // Tier 1 aims for tier 2, so the first lesson below 2 stars is wanted. That is lesson_03 with
    // 1. Lessons 6 to 9 have no stars at all, but the search goes by catalogue order, not by the
    // lowest count.
    const auto target = academy::get_academy_diploma_improvement_target(catalogue(), progress_of({3, 3, 1, 2, 3}), no_tr, 1);
    ASSERT_TRUE(target);
    // The comparison includes the order of the keys, so rearranging them in the target breaks this
    // check.
    EXPECT_EQ(*target, ordered_json({{"lesson_index", 2}, {"lesson_id", "lesson_03"}, {"required_star_count", 2},
                                     {"current_star_count", 1}, {"lesson_title", "Missing localized title: lesson_03"}}));
    // The tier may arrive as text. From 2 the aim is 3 stars, and lesson_07 with 2 is the first to
    // fall short.
    const auto second = academy::get_academy_diploma_improvement_target(
        catalogue(), progress_of({3, 3, 3, 3, 3, 3, 2, 3, 3}), no_tr, "2");
    ASSERT_TRUE(second);
    EXPECT_EQ((*second)["lesson_id"], "lesson_07");
    EXPECT_EQ((*second)["lesson_index"], 6);
    EXPECT_EQ((*second)["required_star_count"], 3);
    const ordered_json all_two = progress_of({2, 2, 2, 2, 2, 2, 2, 2, 2});
    // No lesson has stars here, so each would qualify as a target. The tier alone rules it out: 0
    // has nothing to improve, 3 is the top and "best" is no number.
    for (const ordered_json& t : {ordered_json(0), ordered_json(3), ordered_json("best")}) {
        EXPECT_FALSE(academy::get_academy_diploma_improvement_target(catalogue(), progress_of({}), no_tr, t)) << t.dump();
    }
    // Tier 1 asks for 2 stars and each lesson has them, so no target is left.
    EXPECT_FALSE(academy::get_academy_diploma_improvement_target(catalogue(), all_two, no_tr, 1));
}

TEST(AcademyFunnel, DiplomaPageAndFunnelStates) {
    const ordered_json& cat = catalogue();
    EXPECT_EQ(academy::get_academy_diploma_lesson_index(cat), 9);
    const ordered_json on_nine = progress_of({3, 3, 3, 3, 3, 3, 3, 3, 3}, {}, 8);
    EXPECT_TRUE(academy::is_academy_diploma_funnel_active(cat, on_nine));
    // Standing one page before the diploma does not mark it as reached, and the empty result tells
    // the caller there is nothing to store.
    EXPECT_FALSE(academy::academy_progress_with_diploma_page_reached(cat, on_nine));
    ordered_json on_diploma = on_nine;
    on_diploma["current_lesson_index"] = 9;
    const auto marked = academy::academy_progress_with_diploma_page_reached(cat, on_diploma);
    ASSERT_TRUE(marked);
    EXPECT_EQ((*marked)["diploma_page_reached"], true);
    // Marking is done once; a second visit reports no change.
    EXPECT_FALSE(academy::academy_progress_with_diploma_page_reached(cat, *marked));
    // The same position and stars as on_nine, where the funnel was active. Only the page mark
    // differs, so the mark alone closes the funnel after the player goes back.
    ordered_json back = *marked;
    back["current_lesson_index"] = 8;
    EXPECT_FALSE(academy::is_academy_diploma_funnel_active(cat, back));
    // Visiting the diploma early keeps the funnel shut once the stars come in.
    EXPECT_FALSE(academy::is_academy_diploma_funnel_active(cat, progress_of({3, 3, 3, 3, 3, 3, 3, 3, 3}, {}, 0, true)));
    // With no lesson besides the diploma, "all have three stars" would hold trivially. It must be
    // false, or an empty course would open the funnel.
    const ordered_json only_diploma = {{"lessons", {{{"lesson_id", "d"}, {"lesson_type", "academy_finalize"}}}}};
    EXPECT_FALSE(academy::get_academy_all_lessons_three_star_state(only_diploma, {}));
    EXPECT_FALSE(academy::is_academy_diploma_funnel_active(only_diploma, {}));
    // A catalogue without a finalising lesson gives a null pointer, which callers must check
    // before they use it.
    EXPECT_EQ(academy::get_academy_diploma_lesson({{"lessons", {{{"lesson_id", "a"}}}}}), nullptr);
}

}  // namespace
