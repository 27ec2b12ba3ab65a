#pragma once
// Byte-level text helpers of the content service: the game's files come from many editors,
// so they may start with a byte-order mark, hold stray non-UTF-8 bytes or use old line ends.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/values.h"

namespace quelvar::content {

using values::strip_utf8_bom;
using values::UTF8_BOM;

// Strict UTF-8, the program's one rule for it.
using values::is_valid_utf8;

// The bytes with every sequence that is not valid UTF-8 left out (no replacement character
// is put in its place); a byte that may start a valid character is never swallowed.
std::string drop_invalid_utf8(std::string_view bytes);

// CR LF and lone CR become LF.
std::string normalize_line_ends(std::string_view text);

// The whole file, or nothing when it is not a regular file or cannot be read.
std::optional<std::string> read_file_bytes(const std::filesystem::path& path);

// How the game's UI files are read: BOM dropped, invalid bytes dropped, line ends as LF.
std::string decode_lenient_text(std::string_view bytes);
// The same, taking the bytes: a clean file (nearly every one) comes back as it is, not copied.
std::string decode_lenient_text(std::string&& bytes);

}  // namespace quelvar::content
