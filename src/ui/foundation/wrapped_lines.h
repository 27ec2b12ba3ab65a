#pragma once
// The line count of text wrapped greedily at spaces, each line as long as fits, a word too wide
// for a line of its own cut where it would overflow: the estimate the screens size their
// description boxes by.
#include <QtGlobal>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace quelvar::ui::wrap {

// `paragraphs` holds each paragraph's words (split at single spaces, so an empty word stands
// for a second space), in the units a cut counts in (a QString's, or code points in a
// QList<uint>); `space` is a space in those units. `width_of` measures a whole candidate line.
//
// Each line is found by measuring a few candidate lines rather than every one a word longer
// than the last (which grows with the square of a line's words): from the count the line before
// took, in doubling steps until the answer lies between two measured counts, then halving. A
// line with more words is never narrower, so the count is the one a word-by-word measuring
// gives.
template <typename Line, typename Width, typename Measure>
int count_wrapped_lines(const std::vector<std::vector<Line>>& paragraphs, Width wrap_width, const Line& space,
                        Measure&& width_of) {
    int lines = 0;
    qsizetype guess = 4;
    for (const std::vector<Line>& words : paragraphs) {
        Line line;
        std::size_t next = 0;
        // The line with the next `count` words after it, each after a space.
        const auto with_words = [&](qsizetype count) {
            Line candidate = line;
            for (qsizetype i = 0; i < count; ++i) {
                candidate += space;
                candidate += words[next + static_cast<std::size_t>(i)];
            }
            return candidate;
        };
        const auto fits = [&](qsizetype count) { return !(width_of(with_words(count)) > wrap_width); };
        while (next < words.size()) {
            if (line.isEmpty()) {
                // A paragraph's first word starts its line whatever its width.
                line = words[next++];
                continue;
            }
            const auto left = static_cast<qsizetype>(words.size() - next);
            qsizetype low = 0;          // fits (none: the line as it is)
            qsizetype high = left + 1;  // does not fit, or past the last word
            if (qsizetype probe = std::clamp<qsizetype>(guess, 1, left); fits(probe)) {
                low = probe;
                for (qsizetype step = 1; low < left; step *= 2) {
                    probe = std::min(left, low + step);
                    if (!fits(probe)) {
                        high = probe;
                        break;
                    }
                    low = probe;
                }
            } else {
                high = probe;
                for (qsizetype step = 1; high > 1; step *= 2) {
                    probe = std::max<qsizetype>(1, high - step);
                    if (fits(probe)) {
                        low = probe;
                        break;
                    }
                    high = probe;
                }
            }
            while (high - low > 1) {
                const qsizetype middle = low + (high - low) / 2;
                (fits(middle) ? low : high) = middle;
            }
            line = with_words(low);
            next += static_cast<std::size_t>(low);
            guess = std::max<qsizetype>(1, low);
            if (next == words.size()) break;
            // The word that did not fit starts the next line, cut where it is too wide alone.
            ++lines;
            line = words[next++];
            while (line.size() > 1) {
                const Width width = width_of(line);
                if (!(width > wrap_width)) break;
                ++lines;
                const auto cut = std::max<qsizetype>(
                    1, static_cast<qsizetype>(static_cast<double>(line.size()) * wrap_width /
                                              std::max<Width>(width, Width{1})));
                line = line.mid(cut);
            }
        }
        ++lines;
    }
    return std::max(1, lines);
}

}  // namespace quelvar::ui::wrap
