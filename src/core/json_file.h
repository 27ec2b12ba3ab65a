#pragma once
// How a JSON record becomes a file that its reader takes back. Readers refuse a file past their
// size limit; an indented text is about a third larger than the compact one, so a record read
// near the limit and written back indented would be refused by the next read. The text is
// therefore indented only while that fits, compact otherwise, and nothing is written at all
// when even the compact text would not fit: the file on disk stays as it is.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/atomic_file.h"

namespace quelvar::files {

struct JsonFileText {
    std::optional<std::string> text;
    std::string error;  // why there is no text
};

// The record's text (values::dump_json) with `indent` spaces per level (negative: compact) and
// `trailer` after it, while that is at most `reader_limit` bytes; else the compact text and the
// trailer. Nothing, with the sizes in `error`, when that is larger still.
JsonFileText json_file_text(const nlohmann::ordered_json& value, int indent, std::uintmax_t reader_limit,
                            std::string_view trailer = {});

enum class SameBytes {
    rewrite,  // always a new file
    keep,     // a regular file already holding exactly these bytes stays as it is (one read of it)
};

// json_file_text written atomically. Nothing is written when there is no text: the outcome says
// why and the old file stays whole. The folder must exist.
WriteOutcome write_json_atomic(const std::filesystem::path& path, const nlohmann::ordered_json& value, int indent,
                               std::uintmax_t reader_limit, SameBytes same = SameBytes::rewrite,
                               std::string_view trailer = {});

}  // namespace quelvar::files
