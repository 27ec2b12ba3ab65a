#pragma once
// The cases of the outside-texts benchmark (bench_outside_texts.cpp): each widget that shows a
// text from outside registers one or more cases in a file of its own (outside_texts_<widget>.cpp)
// with OUTSIDE_TEXT_CASE; the driver times each against its yardstick.
#include <functional>
#include <string>
#include <vector>

#include <QString>

namespace quelvar::bench {

struct OutsideTextCase {
    std::string name;  // what the line names: "message box", "board, 50 rows, ten repaints"
    // Makes what the timed step needs for `text` (untimed) and returns the step itself, which
    // does what the line names: shows the widget with the text and lets it paint, or repaints it.
    std::function<std::function<void()>(const QString& text)> prepare;
    QString short_text;               // the yardstick's text
    std::vector<int> long_lengths;    // the long texts' lengths, one line each
    std::vector<std::string> shapes;  // of fixtures/outside_texts.h: "word", "words", "cjk", "lines"
    double goal = 4;                  // the most the long text may cost over the short one
    bool memory = true;               // also report the peak memory the long text adds
};

std::vector<OutsideTextCase>& outside_text_cases();

struct OutsideTextRegistration {
    explicit OutsideTextRegistration(std::function<std::vector<OutsideTextCase>()> make);
};

}  // namespace quelvar::bench

#define QV_OUTSIDE_CAT2(a, b) a##b
#define QV_OUTSIDE_CAT(a, b) QV_OUTSIDE_CAT2(a, b)
// OUTSIDE_TEXT_CASES { return {case, ...}; } at namespace scope, once per file.
#define OUTSIDE_TEXT_CASES                                                                          \
    static std::vector<quelvar::bench::OutsideTextCase> QV_OUTSIDE_CAT(outside_cases_, __LINE__)(); \
    static const quelvar::bench::OutsideTextRegistration QV_OUTSIDE_CAT(                            \
        outside_registration_, __LINE__)(&QV_OUTSIDE_CAT(outside_cases_, __LINE__));                \
    static std::vector<quelvar::bench::OutsideTextCase> QV_OUTSIDE_CAT(outside_cases_, __LINE__)()
