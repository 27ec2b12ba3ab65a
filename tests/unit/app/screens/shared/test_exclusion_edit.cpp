// The pending exclusion edit: edit mode turns on with the first pick and off with the last, and an
// edit made against one layer's draw ends when the screen shows another.
#include <gtest/gtest.h>

#include "app/screens/shared/exclusion_edit.h"

namespace test_exclusion_edit {

using quelvar::app::ExclusionEdit;

TEST(ExclusionEdit, EditModeChangesOnlyWithTheFirstAndTheLastPick) {
    ExclusionEdit edit;
    struct Step {
        const char* slot;
        const char* flag;
        bool selected;
        bool mode_changed;
        bool active;
    };
    for (const Step& s : {Step{"Car", "Exclude", true, true, true}, Step{"Car", "no_night", true, false, true},
                          Step{"Track", "no_rain", false, false, true}, Step{"Car", "Exclude", false, false, true},
                          Step{"Car", "no_night", false, true, false}}) {
        EXPECT_EQ(edit.toggle(s.slot, s.flag, s.selected, "silver|{}"), s.mode_changed) << s.slot << " " << s.flag;
        EXPECT_EQ(edit.active(), s.active) << s.slot << " " << s.flag;
    }
    // The slots touched stay, empty.
    EXPECT_EQ(edit.picks().dump(), R"({"Car":[],"Track":[]})");
}

TEST(ExclusionEdit, AnEditEndsWhenTheLayerOrItsDrawChanges) {
    ExclusionEdit edit;
    EXPECT_FALSE(edit.end_if_outdated("gold|{}")) << "no edit, nothing to end";
    edit.toggle("Car", "Exclude", true, "silver|{\"car\":1}");
    EXPECT_FALSE(edit.end_if_outdated("silver|{\"car\":1}"));
    EXPECT_TRUE(edit.active());
    EXPECT_EQ(edit.picks().dump(), R"({"Car":["Exclude"]})");
    EXPECT_TRUE(edit.end_if_outdated("gold|{\"car\":1}"));
    EXPECT_FALSE(edit.active());
    EXPECT_EQ(edit.picks().dump(), "{}");
}

}  // namespace test_exclusion_edit
