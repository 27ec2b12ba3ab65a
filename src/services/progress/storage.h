#pragma once
// The player's progress files: the protected form "QVSAVE1" (compressed, signed JSON), the
// atomic byte writer, the roaming shadow copy, and plain JSON files. Touches no window and no
// application state; callers pass every path.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quelvar::progress {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

// Raised by every writer (and by the plain JSON readers for files that exist but cannot be
// used); the text says what failed in the system's words.
class StorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr std::string_view SAVE_MAGIC = "QVSAVE1:";
// A protected file larger than this is not read at all; its content may not inflate beyond
// the second bound. Both far exceed any real career.
inline constexpr std::uintmax_t MAX_PROTECTED_FILE_BYTES = 64ull * 1024 * 1024;
inline constexpr std::size_t MAX_PROTECTED_INFLATED_BYTES = 32ull * 1024 * 1024;

enum class ProtectedReadStatus { ok, plain, missing, tampered };
// "ok", "plain", "missing", "tampered".
std::string_view to_word(ProtectedReadStatus status);

struct ProtectedRead {
    std::optional<ordered_json> data;  // the document, or the caller's default when missing
    ProtectedReadStatus status = ProtectedReadStatus::missing;
};

// Writes through "<path>.tmp" (flushed and synced) renamed over `path`; creates the folder.
void atomic_write_bytes(const fs::path& path, std::string_view payload);
// The protected bytes of a document (magic + Base64 of tag and zlib stream).
std::string encode_protected_json(const ordered_json& data);
void write_protected_json(const fs::path& path, const ordered_json& data, bool keep_backup = false);
ProtectedRead read_protected_json(const fs::path& path, std::optional<ordered_json> default_value = std::nullopt,
                                  bool allow_plain = false);

ProtectedRead read_pipeline_shadow(const fs::path& path);
void write_pipeline_shadow(const fs::path& path, const ordered_json& data);
bool delete_pipeline_shadow(const fs::path& path);

// Plain JSON files. `allow_bom` stands for the "utf-8-sig" reading of settings files.
std::optional<ordered_json> read_json_file(const fs::path& path, std::optional<ordered_json> default_value = std::nullopt,
                                           bool allow_bom = false);
ordered_json read_json_dict(const fs::path& path, std::optional<ordered_json> default_value = std::nullopt,
                            bool allow_bom = false);
// Indented (two spaces by default), non-ASCII kept, no final line break; written atomically.
// The folder must exist.
void write_json_file(const fs::path& path, const ordered_json& data, int indent = 2);

}  // namespace quelvar::progress
