#pragma once
// The inline markup of message texts (<b>, <i>, <accent>, <accent_bold>, <bullet/>) and the
// smaller one of the rules windows: split into formatted runs by our own parsers and never
// handed to Qt as HTML, so every character that is not part of a run shows as typed. Text from outside the
// program (nicknames, content names, backend replies) goes through escape_markup() before it
// is put into a marked-up text, so that it can never open a run of its own.
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include <QString>
#include <QStringList>

class QFont;
class QTextCursor;

namespace quelvar::ui::markup {

enum class RunStyle { plain, bold, italic, bold_italic, accent, accent_bold, bullet };

struct MarkupRun {
    QString text;
    RunStyle style = RunStyle::plain;
    bool operator==(const MarkupRun&) const = default;
};

// The runs of a marked-up text, in order, with empty pieces left out. A run ends at the first
// matching closing tag and runs do not nest (apart from the two bold-italic spellings): a tag
// inside a run, or one that forms no complete run, stays in the text as typed. Runs may span
// line breaks. The three escapes of escape_markup() are turned back into their characters.
std::vector<MarkupRun> parse_markup(const QString& text);

// The rules windows' markup: <b>, <accent>, <accent_bold> and <bullet> or <bullet/> ("• "), no
// nesting and no escapes ("&lt;" stays "&lt;"). A run is the shortest stretch from its opening
// tag to the next closing tag of its name within one line; every other tag, tags in capitals
// and an opening tag without its partner on the same line stay as typed. The one exception: a
// whole stretch between two runs (or between a run and an end of the text) that starts with an
// opening tag and ends with its closing tag is that run, line breaks included.
std::vector<MarkupRun> parse_rules_markup(const QString& text);
// A rules text as its words measure: the tags of <b>, <accent> and <accent_bold> removed
// wherever they stand (matched or not), bullets as "• ".
QString plain_rules_text(const QString& text);

// Appends `runs` at `cursor` in `base` (bold runs in its bold weight, italic ones in italic),
// in the theme's text colour, accents and bullets in the accent colour. A line break inside a
// run starts a new paragraph with the cursor's block format.
void insert_runs(QTextCursor& cursor, const std::vector<MarkupRun>& runs, const QFont& base);

// "&" -> "&amp;", "<" -> "&lt;", ">" -> "&gt;": the text then shows as typed inside markup.
std::string escape_markup(std::string_view text);
QString escape_markup(const QString& text);

// The text without markup, for places that cannot style it (the log line of a box that could
// not be shown): the tags of the five run kinds and <title> are removed, bullets become "• ".
QString plain_text(const QString& text);

// --- measuring, for the width rule of the message body ---

// The lines of a text; a final line break starts no further line and an empty text is one
// empty line.
QStringList paragraphs(const QString& text);

struct MarkupWord {
    QString text;
    bool bold = false;
    bool operator==(const MarkupWord&) const = default;
};
// The words of one line as the width rule sees them: bold runs (a complete <b>, <accent_bold>
// or bold-italic run) measure bold, everything else regular; a word never spans two runs, and
// only the plain space separates words.
std::vector<MarkupWord> paragraph_words(const QString& paragraph);

// Pixel width of a word in the regular (bold = false) or bold face.
using MeasureText = std::function<int(const QString& text, bool bold)>;

// Width of the widest line laid out on one line: its words with one regular space between them.
// Once a line is wider than `enough`, nothing more is measured and its width so far (more than
// `enough`) is returned: past the wrap width only that it is past matters.
int widest_paragraph_width(const QString& text, const MeasureText& measure,
                           int enough = std::numeric_limits<int>::max());

// Width of the message body in average characters ("0"): just wider than the widest line when
// that fits into `max_wrap_width` pixels, else about `max_wrap_width`; never under 10.
int body_width_chars(int widest_line_width, int max_wrap_width, int char_width);

}  // namespace quelvar::ui::markup
