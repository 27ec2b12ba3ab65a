// Message-box markup: texts that carry escaped outside text (nicknames, content names,
// backend replies), parsed, measured and flattened.
#include <cstddef>
#include <cstdint>
#include <tuple>

#include <QString>

#include "ui/foundation/messagebox_markup.h"

namespace markup = quelvar::ui::markup;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto runs = markup::parse_markup(text);
    for (const auto& run : runs)
        if (run.text.isEmpty()) __builtin_trap();
    std::ignore = markup::plain_text(text);
    const auto measure = [](const QString& word, bool bold) { return static_cast<int>(word.size()) * (bold ? 9 : 8); };
    const int widest = markup::widest_paragraph_width(text, measure);
    std::ignore = markup::body_width_chars(widest, 600, 8);
    // Escaped text must come back as one plain run of itself.
    const QString escaped = markup::escape_markup(text);
    const auto back = markup::parse_markup(escaped);
    QString joined;
    for (const auto& run : back) {
        if (run.style != markup::RunStyle::plain) __builtin_trap();
        joined += run.text;
    }
    if (joined != text) __builtin_trap();
    return 0;
}
