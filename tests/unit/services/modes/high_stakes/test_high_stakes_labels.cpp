// The mode's texts: the four formatters over their sample values and the target labels.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "high_stakes_fixture.h"
#include "services/modes/high_stakes/labels.h"

namespace high_stakes_labels_test {

using namespace high_stakes_fixture;

// Runs the mode's text formatters and target labels over tables of sample values, including values
// of the wrong type. The formatters take raw JSON, so numbers, numeric text, null and plain words
// all have to end in a readable text. The labels ask the translator first and fall back to a
// built-in text when it yields nothing usable.
TEST(HighStakesLabels, FormattersWriteTheSampleTexts) {
    using Formatter = std::function<std::string(const ordered_json&)>;
    const Formatter multiplier = format_high_stakes_multiplier;
    const Formatter credits = format_high_stakes_credit_amount;
    const Formatter delta = format_high_stakes_cheat_delta_label;
    const Formatter step = format_high_stakes_step_button_label;
    struct Row {
        // Points at one of the formatters above, which live as long as the rows do.
        const Formatter* format;
        ordered_json value;
        const char* text;
    };
    // Each formatter rounds in its own way. The multiplier keeps one decimal and drops a zero, so
    // 1.96 becomes x2, and the tie 1.25 goes to the even digit, x1.2. Credits round to whole
    // numbers with ties to even, 2.5 to 2 and 3.5 to 4, and -0.4 loses its sign with its value.
    // The cheat label cuts decimals off, 2999.9 to 2999, and writes k just for whole thousands, so
    // 1500 stays +1500.
    const Row rows[] = {
        {&multiplier, 2.0, "x2"},
        {&multiplier, 1.5, "x1.5"},
        {&multiplier, 1.2, "x1.2"},
        {&multiplier, 10.5, "x10.5"},
        {&multiplier, 1.96, "x2"},
        {&multiplier, nullptr, "x1"},
        {&multiplier, "many", "x1"},
        {&multiplier, 1.25, "x1.2"},
        {&multiplier, "3", "x3"},
        {&credits, 12500, "+12,500 cr"},
        {&credits, 1234567, "+1,234,567 cr"},
        {&credits, -5000, "-5,000 cr"},
        {&credits, 2.5, "+2 cr"},
        {&credits, 3.5, "+4 cr"},
        {&credits, -0.4, "0 cr"},
        {&credits, "lots", "0 cr"},
        {&credits, 0, "0 cr"},
        {&credits, 999, "+999 cr"},
        {&delta, 100000, "+100k"},
        {&delta, 50000, "+50k"},
        {&delta, -5000, "-5k"},
        {&delta, 1500, "+1500"},
        {&delta, -250, "-250"},
        {&delta, 0, "0"},
        {&delta, "x", "0"},
        {&delta, 2999.9, "+2999"},
        {&step, 10, "+10"},
        {&step, 10000, "+10000"},
        {&step, 0, "+0"},
        {&step, -5, "+0"},
        {&step, "x", "+0"},
    };
    for (const Row& row : rows) EXPECT_EQ((*row.format)(row.value), row.text) << row.value;
}

TEST(HighStakesLabels, TargetLabelsTakeTheTranslationBeforeTheBar) {
    struct Row {
        ordered_json key;
        TranslateFields tr;
        const char* label;
    };
    // Before the bar there are just spaces, so trimming leaves nothing and the built-in text has
    // to step in.
    const TranslateFields blank = [](std::string_view, const auto&) { return std::string("   | extra"); };
    // A default-made translator with no function behind it; the label must come out without its
    // help.
    const TranslateFields none;
    const Row rows[] = {
        {"top3", translate, "Top 3"},                        // before the "|", trimmed
        {" TOP5 ", translate, "<high_stakes_target_top5>"},  // the key itself when no locale has it
        {"top7", translate, "<high_stakes_target_top10>"},   // an unknown key is labelled top10
        {nullptr, translate, "<high_stakes_target_top10>"},
        {"top10", blank, "Top 10"},  // a blank translation: the built-in text
        {"top5", blank, "Top 5"},
        {"top3", none, "Top 3"},
        {"first", blank, "1 place"},
    };
    for (const Row& row : rows) EXPECT_EQ(get_high_stakes_target_label(row.key, row.tr), row.label) << row.key;
}

}  // namespace high_stakes_labels_test
