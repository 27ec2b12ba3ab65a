#pragma once
// The player's progress files: the protected form "QVSAVE1" (compressed, signed JSON), the
// atomic byte writer, the roaming shadow copy, and plain JSON files. Touches no window and no
// application state; callers pass every path. Nothing here throws for what it finds on disk:
// every writer answers a files::WriteOutcome, and a failure carries the system's words.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/atomic_file.h"

namespace quelvar::progress {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

inline constexpr std::string_view SAVE_MAGIC = "QVSAVE1:";
// A protected file larger than this is not read at all; its content may not inflate beyond
// the second bound. Both far exceed any real career.
inline constexpr std::uintmax_t MAX_PROTECTED_FILE_BYTES = 64ull * 1024 * 1024;
inline constexpr std::size_t MAX_PROTECTED_INFLATED_BYTES = 32ull * 1024 * 1024;

enum class ProtectedReadStatus { ok, plain, missing, tampered };
// "ok", "plain", "missing", "tampered".
std::string_view to_word(ProtectedReadStatus status);

struct [[nodiscard]] ProtectedRead {
    std::optional<ordered_json> data;  // the document, or the caller's default when missing
    ProtectedReadStatus status = ProtectedReadStatus::missing;
    // With `tampered`: the system's words when the file could not be looked at or read at all
    // (a device or permission error), so nothing is known about its content; empty when the
    // content itself was refused.
    std::string read_error;
    bool unreadable() const { return !read_error.empty(); }
};

// Writes through "<path>.tmp" (flushed and synced) renamed over `path`; creates the folder.
files::WriteOutcome atomic_write_bytes(const fs::path& path, std::string_view payload);

// The protected bytes of a document (magic + Base64 of tag and zlib stream), or why they
// could not be made.
struct [[nodiscard]] ProtectedEncode {
    std::optional<std::string> bytes;
    std::string error;  // set when there are no bytes
};
ProtectedEncode encode_protected_json(const ordered_json& data);
// With `keep_backup` and a file at `path`, that file becomes "<path>.bak" as it is; `path` itself
// holds a whole save at every instant, the old one until the new one replaces it.
files::WriteOutcome write_protected_json(const fs::path& path, const ordered_json& data, bool keep_backup = false);
// The same for bytes encode_protected_json made, so that one document written to two places is
// encoded once.
files::WriteOutcome write_protected_bytes(const fs::path& path, std::string_view payload, bool keep_backup = false);
ProtectedRead read_protected_json(const fs::path& path, std::optional<ordered_json> default_value = std::nullopt,
                                  bool allow_plain = false);
// The same read over bytes already in memory (the file's whole content); never `missing`.
// Content that would inflate beyond `max_inflated` bytes is tampered.
ProtectedRead decode_protected_json(std::string_view bytes, bool allow_plain = false,
                                    std::size_t max_inflated = MAX_PROTECTED_INFLATED_BYTES);

// A protected file's bytes as read_protected_json takes them in, nothing decoded: `ok` with the
// bytes, `missing`, or `tampered` (with the system's words when it could not be looked at or read).
struct [[nodiscard]] ProtectedBytes {
    std::optional<std::string> bytes;
    ProtectedReadStatus status = ProtectedReadStatus::missing;
    std::string read_error;
};
ProtectedBytes read_protected_bytes(const fs::path& path);
// The named members of a protected document's top level, the rest read past: `ok` with exactly
// what decode_protected_json would hold under those names for a sound file, `tampered` for one
// whose signature fails. A file whose signature holds over a text that is no sound JSON (which
// no save of ours writes) may still read `ok` here: a caller that loads or refuses the copy
// decodes it whole first.
ProtectedRead peek_protected_members(std::string_view bytes, std::span<const std::string_view> kept);

namespace testing {
// How many protected documents this process has decoded whole (their signature held), for tests
// that check a reader decodes no more than it needs.
std::size_t whole_protected_decodes();
}  // namespace testing

ProtectedRead read_pipeline_shadow(const fs::path& path);
files::WriteOutcome write_pipeline_shadow(const fs::path& path, const ordered_json& data);
bool delete_pipeline_shadow(const fs::path& path);

// What a plain JSON read answers: the value, or the words for why a file that exists cannot
// be used (it cannot be opened or read, or is not valid JSON); the caller logs those and
// falls back to its own defaults.
struct [[nodiscard]] JsonFileRead {
    std::optional<ordered_json> data;  // nothing when there is an error
    std::optional<std::string> error;
    bool ok() const { return !error.has_value(); }
};

// Plain JSON files. `allow_bom` stands for the "utf-8-sig" reading of settings files.
// The value of any type; the default (or nothing, when none was given) only for an empty
// path or nothing at the path.
JsonFileRead read_json_file(const fs::path& path, std::optional<ordered_json> default_value = std::nullopt,
                            bool allow_bom = false);
// The value when it is an object, else the default when one was given, else an empty
// object: when ok, `data` always holds a value.
JsonFileRead read_json_dict(const fs::path& path, std::optional<ordered_json> default_value = std::nullopt,
                            bool allow_bom = false);
// Indented (two spaces by default; compact where that would pass what read_json_file takes,
// and nothing written where even that would), non-ASCII kept, no final line break; written
// atomically. The folder must exist.
files::WriteOutcome write_json_file(const fs::path& path, const ordered_json& data, int indent = 2);

}  // namespace quelvar::progress
