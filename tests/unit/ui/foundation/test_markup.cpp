// The message markup: how texts split into formatted runs, how outside text is kept from
// forming runs, and the measuring behind the width of a box's body.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/foundation/messagebox_markup.h"

namespace markup = quelvar::ui::markup;
using markup::MarkupRun;
using markup::MarkupWord;
using markup::RunStyle;

namespace {

QString q(const char* text) { return QString::fromUtf8(text); }

std::string describe(const std::vector<MarkupRun>& runs) {
    std::string out;
    for (const MarkupRun& run : runs) {
        out += "[" + std::to_string(static_cast<int>(run.style)) + ":" + run.text.toStdString() + "]";
    }
    return out;
}

TEST(UiMarkup, SplitsTextIntoFormattedRuns) {
    struct Case {
        const char* text;
        std::vector<MarkupRun> expected;
    };
    const QString bullet = QStringLiteral("\u2022 ");
    const std::vector<Case> cases = {
        {"", {}},
        {"plain words", {{q("plain words"), RunStyle::plain}}},
        {"a <b>bold</b> c", {{q("a "), RunStyle::plain}, {q("bold"), RunStyle::bold}, {q(" c"), RunStyle::plain}}},
        {"<i>lean</i>", {{q("lean"), RunStyle::italic}}},
        {"<b><i>both</i></b>", {{q("both"), RunStyle::bold_italic}}},
        {"<i><b>both</b></i>", {{q("both"), RunStyle::bold_italic}}},
        // Closed in the wrong order: the bold run ends at its own closing tag.
        {"<b><i>x</b></i>", {{q("<i>x"), RunStyle::bold}, {q("</i>"), RunStyle::plain}}},
        {"<accent>hot</accent>", {{q("hot"), RunStyle::accent}}},
        {"<accent_bold>HOT</accent_bold>", {{q("HOT"), RunStyle::accent_bold}}},
        // Runs do not nest: an accent inside bold stays as typed, in bold.
        {"<b>a <accent>x</accent> b</b>", {{q("a <accent>x</accent> b"), RunStyle::bold}}},
        // A run ends at the first closing tag.
        {"<b>one</b> and <b>two</b>",
         {{q("one"), RunStyle::bold}, {q(" and "), RunStyle::plain}, {q("two"), RunStyle::bold}}},
        {"<b>unclosed", {{q("<b>unclosed"), RunStyle::plain}}},
        {"stray</b> end", {{q("stray</b> end"), RunStyle::plain}}},
        {"<title>T</title>", {{q("<title>T</title>"), RunStyle::plain}}},
        {"<B>upper</B>", {{q("<B>upper</B>"), RunStyle::plain}}},
        {"<b >spaced</b>", {{q("<b >spaced</b>"), RunStyle::plain}}},
        {"<bullet>first\n<bullet/>second",
         {{bullet, RunStyle::bullet},
          {q("first\n"), RunStyle::plain},
          {bullet, RunStyle::bullet},
          {q("second"), RunStyle::plain}}},
        {"<bullet />no", {{q("<bullet />no"), RunStyle::plain}}},
        // A run may span line breaks.
        {"<b>line one\nline two</b>", {{q("line one\nline two"), RunStyle::bold}}},
        {"<b></b>x", {{q("x"), RunStyle::plain}}},
        // Nothing of HTML is understood.
        {"<font color=red>x</font> &nbsp;", {{q("<font color=red>x</font> &nbsp;"), RunStyle::plain}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto runs = markup::parse_markup(q(c.text));
        EXPECT_EQ(runs, c.expected) << describe(runs);
    }
}

// The rules windows' smaller markup: four forms, no nesting, no escapes, and a run kept to one
// line unless it fills a whole stretch between runs.
TEST(UiMarkup, RulesMarkupSplitsIntoItsFourForms) {
    struct Case {
        const char* text;
        std::vector<MarkupRun> expected;
    };
    const QString bullet = QStringLiteral("\u2022 ");
    const std::vector<Case> cases = {
        {"", {}},
        {"a <b>bold</b> c", {{q("a "), RunStyle::plain}, {q("bold"), RunStyle::bold}, {q(" c"), RunStyle::plain}}},
        {"<accent>hot</accent> <accent_bold>HOT</accent_bold>",
         {{q("hot"), RunStyle::accent}, {q(" "), RunStyle::plain}, {q("HOT"), RunStyle::accent_bold}}},
        {"<bullet>one\n<bullet/>two",
         {{bullet, RunStyle::bullet}, {q("one\n"), RunStyle::plain}, {bullet, RunStyle::bullet}, {q("two"), RunStyle::plain}}},
        // Nested: the inner tags stay as typed, in the outer run's style.
        {"<accent>a <b>b</b> c</accent>", {{q("a <b>b</b> c"), RunStyle::accent}}},
        // The first closing tag ends the run; a second one is text.
        {"<b>a</b></b> rest", {{q("a"), RunStyle::bold}, {q("</b> rest"), RunStyle::plain}}},
        {"<b></b>", {}},
        // Unclosed, capitals, tags other windows understand, HTML: all as typed.
        {"<b>open end", {{q("<b>open end"), RunStyle::plain}}},
        {"<B>x</B> <Accent>y</Accent> <BULLET/>", {{q("<B>x</B> <Accent>y</Accent> <BULLET/>"), RunStyle::plain}}},
        {"<i>lean</i>", {{q("<i>lean</i>"), RunStyle::plain}}},
        {"<title>Head</title><br>", {{q("<title>Head</title><br>"), RunStyle::plain}}},
        {"<b><i>both</i></b>", {{q("<i>both</i>"), RunStyle::bold}}},
        {"<bullet />x", {{q("<bullet />x"), RunStyle::plain}}},
        // No escapes: "<", "&" and entities show exactly as typed.
        {"a < b && c &lt;d&gt; &amp; <", {{q("a < b && c &lt;d&gt; &amp; <"), RunStyle::plain}}},
        {"<b>R&D &lt;</b>", {{q("R&D &lt;"), RunStyle::bold}}},
        // A span across a line break is no run of its own...
        {"x <b>one\ntwo</b>", {{q("x <b>one\ntwo</b>"), RunStyle::plain}}},
        {"<b>one\ntwo</b> y", {{q("<b>one\ntwo</b> y"), RunStyle::plain}}},
        // ...but one that fills a whole stretch is: the whole text, between two runs, or
        // between a run and an end of the text.
        {"<b>one\ntwo</b>", {{q("one\ntwo"), RunStyle::bold}}},
        {"<accent>a</accent><b>one\ntwo</b><accent>b</accent>",
         {{q("a"), RunStyle::accent}, {q("one\ntwo"), RunStyle::bold}, {q("b"), RunStyle::accent}}},
        {"<bullet/><accent_bold>x\ny</accent_bold>", {{bullet, RunStyle::bullet}, {q("x\ny"), RunStyle::accent_bold}}},
        {"<accent>u\nv</accent><b>w</b>", {{q("u\nv"), RunStyle::accent}, {q("w"), RunStyle::bold}}},
        // Only on a stretch: a run inside the same line is taken first.
        {"<b>a</b>\n<b>b\nc</b>", {{q("a"), RunStyle::bold}, {q("\n<b>b\nc</b>"), RunStyle::plain}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto runs = markup::parse_rules_markup(q(c.text));
        EXPECT_EQ(runs, c.expected) << describe(runs);
    }
}

TEST(UiMarkup, EscapedOutsideTextNeverFormsRuns) {
    struct Case {
        const char* outside;  // a nickname, a content name, a backend reply
        const char* shown;
    };
    const std::vector<Case> cases = {
        {"<b>Evil</b>", "<b>Evil</b>"}, {"x</b>y", "x</b>y"},       {"<bullet/>", "<bullet/>"},
        {"Tom & Jerry", "Tom & Jerry"}, {"&lt;b&gt;", "&lt;b&gt;"}, {"a > b < c", "a > b < c"},
        {"Ünïcødé <i>", "Ünïcødé <i>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outside);
        const std::string text = "Driver <b>" + markup::escape_markup(std::string(c.outside)) + "</b> won";
        const auto runs = markup::parse_markup(QString::fromStdString(text));
        const std::vector<MarkupRun> expected = {
            {q("Driver "), RunStyle::plain}, {q(c.shown), RunStyle::bold}, {q(" won"), RunStyle::plain}};
        EXPECT_EQ(runs, expected) << describe(runs);
        EXPECT_EQ(markup::escape_markup(q(c.outside)).toStdString(), markup::escape_markup(std::string(c.outside)));
    }
}

TEST(UiMarkup, LocalisedTextWithABareAmpersandStaysAsTyped) {
    const auto runs = markup::parse_markup(q("Save & quit &copy; <b>R&D</b>"));
    const std::vector<MarkupRun> expected = {{q("Save & quit &copy; "), RunStyle::plain}, {q("R&D"), RunStyle::bold}};
    EXPECT_EQ(runs, expected) << describe(runs);
}

TEST(UiMarkup, PlainTextDropsTheTagsAndDrawsBullets) {
    struct Case {
        const char* text;
        const char* plain;
    };
    const std::vector<Case> cases = {
        {"", ""},
        {"The <b>word</b> here\n<bullet>second line", "The word here\n\u2022 second line"},
        {"<accent>hot</accent> <title>Head</title>", "hot Head"},
        {"<i><b>x</b></i> <bold_italic>y</bold_italic> <accent_bold>z</accent_bold>", "x y z"},
        {"<bullet/>a", "\u2022 a"},
        {"<b>unclosed", "unclosed"},
        {"keep <u>this</u>", "keep <u>this</u>"},
        {"&lt;b&gt; &amp;", "<b> &"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(markup::plain_text(q(c.text)).toStdString(), std::string(c.plain));
    }
}

TEST(UiMarkup, LinesOfAText) {
    struct Case {
        const char* text;
        QStringList lines;
    };
    const std::vector<Case> cases = {
        {"", {q("")}},
        {"one", {q("one")}},
        {"one\n", {q("one")}},
        {"one\n\ntwo", {q("one"), q(""), q("two")}},
        {"one\n\n", {q("one"), q("")}},
        {"\n", {q("")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(markup::paragraphs(q(c.text)), c.lines);
    }
}

TEST(UiMarkup, WordsCarryTheBoldOfTheirCompleteRun) {
    struct Case {
        const char* line;
        std::vector<MarkupWord> words;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"  two   words ", {{q("two"), false}, {q("words"), false}}},
        {"<b>Bold</b>, plain", {{q("Bold"), true}, {q(","), false}, {q("plain"), false}}},
        {"<b><i>a b</i></b> <i><b>c</b></i>", {{q("a"), true}, {q("b"), true}, {q("c"), true}}},
        {"<accent_bold>z</accent_bold> <accent>y</accent> <i>x</i>",
         {{q("z"), true}, {q("y"), false}, {q("x"), false}}},
        {"<bullet>item", {{q("\u2022"), false}, {q("item"), false}}},
        // Neither line of a run that spans a break holds a complete run.
        {"<b>first half", {{q("first"), false}, {q("half"), false}}},
        {"second half</b>", {{q("second"), false}, {q("half"), false}}},
        {"tab\tjoined", {{q("tab\tjoined"), false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(markup::paragraph_words(q(c.line)), c.words);
    }
}

TEST(UiMarkup, WidestLineIsMeasuredWordByWord) {
    // Regular letters 10 px, bold 12 px, a space 4 px.
    const markup::MeasureText measure = [](const QString& text, bool bold) {
        if (text == u" ") return 4;
        return static_cast<int>(text.size()) * (bold ? 12 : 10);
    };
    struct Case {
        const char* text;
        int width;
    };
    const std::vector<Case> cases = {
        {"", 0},
        {"ab cd", 44},
        {"ab    cd", 44},
        {"ab\nabcdef", 60},
        {"<b>ab</b> cd", 48},
        {"<b>ab</b>.", 24 + 4 + 10},
        {"<bullet/>ab", 10 + 4 + 20},
        {"short\n\n<b>longer</b> line", 72 + 4 + 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(markup::widest_paragraph_width(q(c.text), measure), c.width);
    }
}

TEST(UiMarkup, BodyWidthInCharacters) {
    struct Case {
        int widest;
        int max_wrap;
        int char_width;
        int chars;
    };
    const std::vector<Case> cases = {
        {0, 420, 8, 10},     // empty text: ten characters
        {40, 420, 8, 10},    // short: still ten
        {100, 420, 8, 15},   // ceil(12.5) + 2
        {420, 420, 8, 55},   // fits exactly: just wider than the line
        {421, 420, 8, 53},   // wider: wraps at about 420
        {2000, 504, 9, 56},  // a larger wrap limit
        {100, 420, 0, 102},  // a font without a "0" width counts 1 px
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.widest) + "/" + std::to_string(c.max_wrap));
        EXPECT_EQ(markup::body_width_chars(c.widest, c.max_wrap, c.char_width), c.chars);
    }
}

}  // namespace
