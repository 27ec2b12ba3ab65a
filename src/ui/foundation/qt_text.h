#pragma once

#include <string_view>

#include <QString>

// The two conversions every widget's style sheet and label text goes through.
namespace quelvar::ui {

inline QString qs(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// A length for a style sheet, as given (scaling is the caller's).
inline QString px(int value) { return QString::number(value) + QStringLiteral("px"); }

}  // namespace quelvar::ui
