/*
 * Turns a small tag markup into styled runs, writes those runs into a Qt text document, and works
 * out how wide the body holding them should be. For display, text passes through parse_markup and
 * its runs then go to insert_runs. For sizing, widest_paragraph_width takes the same text apart
 * into lines and words, measures them through a caller's callback, and its result feeds
 * body_width_chars. The rules markup has its own parser and plain-text function, which know no
 * italics and decode no entities. The only shared state is constant: the compiled patterns and the
 * bullet text.
 */
#include "ui/foundation/messagebox_markup.h"

#include <algorithm>
#include <cmath>

#include <QColor>
#include <QFont>
#include <QRegularExpression>
#include <QTextCharFormat>
#include <QTextCursor>

#include "ui/foundation/qt_text.h"
#include "ui/foundation/theme.h"

namespace quelvar::ui::markup {
namespace {

// Alternatives are tried in this order at each position and the leftmost match wins, so the
// bold-italic spellings must come before plain bold and italic.
const QRegularExpression& run_pattern() {
    // The lazy ".*?" ends a run at the first closing tag, so "<b>a</b> c <b>d</b>" gives two bold
    // runs and not one long one. Being static, the expression is compiled on first use only.
    static const QRegularExpression re(
        QStringLiteral("(<b><i>.*?</i></b>|<i><b>.*?</b></i>|<b>.*?</b>|<i>.*?</i>|"
                       "<accent>.*?</accent>|<accent_bold>.*?</accent_bold>|<bullet/?>)"),
        QRegularExpression::DotMatchesEverythingOption);
    return re;
}

// No DotMatchesEverything: a run of the rules markup ends on its own line.
const QRegularExpression& rules_run_pattern() {
    static const QRegularExpression re(
        QStringLiteral("(<b>[^\\n]*?</b>|<accent>[^\\n]*?</accent>|<accent_bold>[^\\n]*?</accent_bold>|<bullet/?>)"));
    return re;
}

// Used for measuring one line at a time, so the dot need not match line breaks. Putting "<b>"
// first does no harm here: "<b><i>x</i></b>" is still captured whole, since its first "</b>" is
// also its end. Plain italics are not listed and so measure as regular text.
const QRegularExpression& bold_run_pattern() {
    static const QRegularExpression re(
        QStringLiteral("(<b>.*?</b>|<accent_bold>.*?</accent_bold>|<b><i>.*?</i></b>|<i><b>.*?</b></i>)"));
    return re;
}

// Matches single tags, paired or not. Bullets are left out because they must become a glyph and
// not vanish.
const QRegularExpression& tag_pattern() {
    static const QRegularExpression re(QStringLiteral("</?(b|i|bold_italic|accent|accent_bold|title)>"));
    return re;
}

const QRegularExpression& bullet_pattern() {
    static const QRegularExpression re(QStringLiteral("<bullet/?>"));
    return re;
}

// The trailing space is the gap after the glyph; when a line is measured, it also makes the glyph
// a word of its own.
const QString kBullet = QStringLiteral("\u2022 ");

// Splits `text` into the matches of `re` and the pieces between them, in order, empty pieces
// left out. The flag tells whether a piece is a match.
std::vector<std::pair<QString, bool>> split_keeping_matches(const QString& text, const QRegularExpression& re) {
    // For "a <b>x</b>" the result is "a " unmatched, then "<b>x</b>" matched with its tags still
    // on; joined together, the pieces give the input back.
    std::vector<std::pair<QString, bool>> parts;
    qsizetype at = 0;
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        if (m.capturedStart() > at) parts.emplace_back(text.mid(at, m.capturedStart() - at), false);
        if (m.capturedLength() > 0) parts.emplace_back(m.captured(), true);
        at = m.capturedEnd();
    }
    if (at < text.size()) parts.emplace_back(text.mid(at), false);
    return parts;
}

// One left-to-right pass, so "&amp;lt;" comes back as the typed "&lt;".
QString unescape(const QString& text) {
    // An ampersand that starts none of the three known entities is copied as it stands.
    if (!text.contains(u'&')) return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            const QStringView rest = QStringView(text).mid(i);
            if (rest.startsWith(u"&amp;")) {
                out += u'&';
                // One less than the entity's length, as the loop's own increment takes the last
                // character.
                i += 4;
                continue;
            }
            if (rest.startsWith(u"&lt;")) {
                out += u'<';
                i += 3;
                continue;
            }
            if (rest.startsWith(u"&gt;")) {
                out += u'>';
                i += 3;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// The length test keeps the two tags from sharing characters, so inner() never works out a
// negative length.
bool wrapped_in(const QString& part, QStringView open, QStringView close) {
    return part.size() >= open.size() + close.size() && part.startsWith(open) && part.endsWith(close);
}

QString inner(const QString& part, qsizetype open_len, qsizetype close_len) {
    return part.mid(open_len, part.size() - open_len - close_len);
}

// Entities are decoded only now, after the tags were found, so "&lt;b&gt;" shows as a literal
// "<b>" and starts no run. The text inside a run is not parsed again.
MarkupRun to_run(const QString& part, bool matched) {
    if (matched) {
        // Tested before plain bold and italic, whose checks such a piece would pass too. The
        // numbers passed to inner() are the tag lengths: 6 for "<b><i>", 8 for "</i></b>".
        if (wrapped_in(part, u"<b><i>", u"</i></b>") || wrapped_in(part, u"<i><b>", u"</b></i>"))
            return {unescape(inner(part, 6, 8)), RunStyle::bold_italic};
        if (wrapped_in(part, u"<b>", u"</b>")) return {unescape(inner(part, 3, 4)), RunStyle::bold};
        if (wrapped_in(part, u"<i>", u"</i>")) return {unescape(inner(part, 3, 4)), RunStyle::italic};
        if (wrapped_in(part, u"<accent>", u"</accent>")) return {unescape(inner(part, 8, 9)), RunStyle::accent};
        if (wrapped_in(part, u"<accent_bold>", u"</accent_bold>"))
            return {unescape(inner(part, 13, 14)), RunStyle::accent_bold};
        if (part == u"<bullet>" || part == u"<bullet/>") return {kBullet, RunStyle::bullet};
    }
    return {unescape(part), RunStyle::plain};
}

// Pieces are classified by their ends alone, runs and the stretches between them alike, so a
// stretch that is one run from end to end (line breaks inside) is styled as one.
MarkupRun to_rules_run(const QString& part) {
    if (wrapped_in(part, u"<b>", u"</b>")) return {inner(part, 3, 4), RunStyle::bold};
    if (wrapped_in(part, u"<accent>", u"</accent>")) return {inner(part, 8, 9), RunStyle::accent};
    if (wrapped_in(part, u"<accent_bold>", u"</accent_bold>")) return {inner(part, 13, 14), RunStyle::accent_bold};
    if (part == u"<bullet>" || part == u"<bullet/>") return {kBullet, RunStyle::bullet};
    return {part, RunStyle::plain};
}

QTextCharFormat run_format(const QFont& font, std::string_view colour) {
    QTextCharFormat format;
    format.setFont(font);
    format.setForeground(QColor(qs(colour)));
    return format;
}

}  // namespace

std::vector<MarkupRun> parse_rules_markup(const QString& text) {
    std::vector<MarkupRun> runs;
    for (const auto& piece : split_keeping_matches(text, rules_run_pattern())) {
        MarkupRun run = to_rules_run(piece.first);
        // An empty run such as "<b></b>" is dropped.
        if (!run.text.isEmpty()) runs.push_back(std::move(run));
    }
    return runs;
}

// Removes tags one by one, so an unpaired "<b>" goes too, although parse_rules_markup would keep
// it as text.
QString plain_rules_text(const QString& text) {
    static const QRegularExpression rules_tags(QStringLiteral("</?(b|accent|accent_bold)>"));
    QString out = text;
    out.remove(rules_tags);
    out.replace(bullet_pattern(), kBullet);
    return out;
}

// Writes at the cursor, each run with its complete format, so no style leaks into the next run. A
// line feed in a run starts a new block, which takes over the block format the caller has set.
void insert_runs(QTextCursor& cursor, const std::vector<MarkupRun>& runs, const QFont& base) {
    QFont bold = base;
    bold.setBold(true);
    QFont italic = base;
    italic.setItalic(true);
    QFont bold_italic = bold;
    bold_italic.setItalic(true);
    for (const MarkupRun& run : runs) {
        // There is no default case: a new style without a case here would silently lose its text.
        switch (run.style) {
            case RunStyle::plain: cursor.insertText(run.text, run_format(base, theme::TEXT)); break;
            case RunStyle::bold: cursor.insertText(run.text, run_format(bold, theme::TEXT)); break;
            case RunStyle::italic: cursor.insertText(run.text, run_format(italic, theme::TEXT)); break;
            case RunStyle::bold_italic: cursor.insertText(run.text, run_format(bold_italic, theme::TEXT)); break;
            case RunStyle::accent:
            case RunStyle::bullet: cursor.insertText(run.text, run_format(base, theme::ACCENT)); break;
            case RunStyle::accent_bold: cursor.insertText(run.text, run_format(bold, theme::ACCENT)); break;
        }
    }
}

std::vector<MarkupRun> parse_markup(const QString& text) {
    std::vector<MarkupRun> runs;
    for (const auto& [part, matched] : split_keeping_matches(text, run_pattern())) {
        MarkupRun run = to_run(part, matched);
        if (!run.text.isEmpty()) runs.push_back(std::move(run));
    }
    return runs;
}

// The reverse of unescape(). A single pass over the input never sees the ampersands it adds, so
// "<" becomes "&lt;" and not "&amp;lt;".
QString escape_markup(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'&')
            out += u"&amp;";
        else if (c == u'<')
            out += u"&lt;";
        else if (c == u'>')
            out += u"&gt;";
        else
            out += c;
    }
    return out;
}

// Going byte by byte suits UTF-8, where the bytes of a multi-byte character never equal an ASCII
// one.
std::string escape_markup(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

// Entities come last: decoded earlier, an escaped "&lt;b&gt;" would turn into a tag and be
// removed.
QString plain_text(const QString& text) {
    QString out = text;
    out.remove(tag_pattern());
    out.replace(bullet_pattern(), kBullet);
    return unescape(out);
}

// One final line break opens no extra line: "a\n" gives one line, "a\n\n" gives "a" and an empty
// one. Empty text still gives one empty line.
QStringList paragraphs(const QString& text) {
    QStringList lines = text.split(u'\n');
    if (lines.size() > 1 && lines.back().isEmpty()) lines.removeLast();
    return lines;
}

std::vector<MarkupWord> paragraph_words(const QString& paragraph) {
    std::vector<MarkupWord> words;
    for (const auto& [segment, complete_run] : split_keeping_matches(paragraph, bold_run_pattern())) {
        // Only a complete run on this line measures bold: an unclosed "<b>", or a bold run that
        // continues on the next line, is measured regular (the two characters of slack in the
        // body width absorb the difference).
        const bool bold = complete_run && (segment.startsWith(u"<b>") || segment.startsWith(u"<accent_bold>") ||
                                           segment.startsWith(u"<i><b>"));
        QString clean = segment;
        clean.remove(tag_pattern());
        clean.replace(bullet_pattern(), kBullet);
        clean = unescape(clean);
        // Repeated spaces yield no empty words, so they count as a single space in the measured
        // width.
        for (const QString& word : clean.split(u' ', Qt::SkipEmptyParts)) words.push_back({word, bold});
    }
    return words;
}

// Returns the widest line, or the width reached so far in the first line that exceeds `enough`.
// That early value is not the maximum; it only tells the caller that the limit was passed. The
// callback is always asked for a regular space first, even for empty text.
int widest_paragraph_width(const QString& text, const MeasureText& measure, int enough) {
    int widest = 0;
    const int space = measure(QStringLiteral(" "), false);
    for (const QString& line : paragraphs(text)) {
        int line_width = 0;
        bool first = true;
        for (const MarkupWord& word : paragraph_words(line)) {
            line_width += (first ? 0 : space) + measure(word.text, word.bold);
            first = false;
            if (line_width > enough) return line_width;
        }
        widest = std::max(widest, line_width);
    }
    return widest;
}

// With a limit of 420 and characters 9 wide, a line of 100 needs 12 characters and gets 14 with
// the slack; a line of 500 gets 47, the limit rounded up. The result is never below 10.
int body_width_chars(int widest_line_width, int max_wrap_width, int char_width) {
    // A double, so that the division keeps its fraction for ceil; the floor of 1 rules out
    // dividing by zero.
    const double per_char = std::max(1, char_width);
    const int chars = widest_line_width <= max_wrap_width
                          ? static_cast<int>(std::ceil(widest_line_width / per_char)) + 2
                          : static_cast<int>(std::ceil(max_wrap_width / per_char));
    return std::max(10, chars);
}

}  // namespace quelvar::ui::markup
