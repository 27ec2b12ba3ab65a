#include "services/progress/storage.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/atomic_file.h"
#include "core/values.h"
#include "services/progress/crypto.h"

namespace quelvar::progress {

namespace {

constexpr std::size_t kTagBytes = 32;

std::string system_words(const std::string& what, int err) { return what + ": " + std::strerror(err); }

std::string tag_of(std::string_view compressed) {
    const SecretKey key = save_key();
    std::string signed_part;
    signed_part.reserve(SAVE_MAGIC.size() + compressed.size());
    signed_part.append(SAVE_MAGIC);
    signed_part.append(compressed);
    const Digest tag = hmac_sha256(key.view(), signed_part);
    return std::string(reinterpret_cast<const char*>(tag.data()), tag.size());
}

enum class Presence { absent, present, unknown };

// "Nothing exists" only when the system says so; a path we may not even look at is not
// treated as a missing save, since that would let a fresh career overwrite it.
Presence presence_of(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return Presence::present;
    return (errno == ENOENT || errno == ENOTDIR) ? Presence::absent : Presence::unknown;
}


// The temporary file of the backed-up write: the target exists, so its folder does too.
void write_synced(const fs::path& path, std::string_view bytes) {
    if (auto written = files::write_file_synced(path, bytes); !written) throw StorageError(written.error);
}

std::optional<ordered_json> decode_protected(std::string_view bytes) {
    const auto blob = base64_decode_strict(bytes.substr(SAVE_MAGIC.size()));
    if (!blob || blob->size() < kTagBytes) return std::nullopt;
    const std::string_view tag = std::string_view(*blob).substr(0, kTagBytes);
    const std::string_view compressed = std::string_view(*blob).substr(kTagBytes);
    if (!constant_time_equal(tag, tag_of(compressed))) return std::nullopt;
    // A valid tag proves the file is ours, not that it is sane: a bound still keeps a
    // leaked-key bomb from exhausting memory.
    const auto text = zlib_decompress(compressed, MAX_PROTECTED_INFLATED_BYTES);
    if (!text) return std::nullopt;
    return values::parse_json_text(*text, values::Bom::Reject);
}

}  // namespace

std::string_view to_word(ProtectedReadStatus status) {
    switch (status) {
        case ProtectedReadStatus::ok: return "ok";
        case ProtectedReadStatus::plain: return "plain";
        case ProtectedReadStatus::missing: return "missing";
        case ProtectedReadStatus::tampered: return "tampered";
    }
    return "tampered";
}

void atomic_write_bytes(const fs::path& path, std::string_view payload) {
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) throw StorageError("cannot create folder " + folder.string() + ": " + ec.message());
    const files::WriteOutcome outcome = files::write_file_atomic(path, payload);
    if (!outcome) throw StorageError(outcome.error);
}

std::string encode_protected_json(const ordered_json& data) {
    // Compact, UTF-8 kept, members in record order; broken UTF-8 inside a text is replaced
    // rather than thrown on, so a save never fails over one bad nickname byte.
    const std::string text = values::dump_json(data, -1);
    const std::string compressed = zlib_compress(text);
    if (compressed.empty()) throw StorageError("cannot compress the document");
    std::string blob = tag_of(compressed);
    blob += compressed;
    std::string payload(SAVE_MAGIC);
    payload += base64_encode(blob);
    return payload;
}

void write_protected_json(const fs::path& path, const ordered_json& data, bool keep_backup) {
    const std::string payload = encode_protected_json(data);
    if (!keep_backup || presence_of(path) != Presence::present) {
        atomic_write_bytes(path, payload);
        return;
    }
    // The file at `path` becomes the backup as it is: whether it was worth keeping is the
    // caller's call, made before saving.
    const fs::path temp = files::temp_path_for(path);
    const fs::path backup = path.string() + ".bak";
    write_synced(temp, payload);
    if (const int err = files::rename_replacing(path, backup); err != 0) {
        ::unlink(temp.c_str());
        throw StorageError(system_words("cannot move " + path.string() + " to " + backup.string(), err));
    }
    if (const int err = files::rename_replacing(temp, path); err != 0) {
        // Left as they are: the previous save in the backup, the new one in the temporary file.
        throw StorageError(system_words("cannot replace " + path.string(), err));
    }
    files::sync_folder(path.parent_path());
}

ProtectedRead read_protected_json(const fs::path& path, std::optional<ordered_json> default_value, bool allow_plain) {
    const ProtectedRead tampered{std::nullopt, ProtectedReadStatus::tampered};
    try {
        if (path.empty()) return {std::move(default_value), ProtectedReadStatus::missing};
        switch (presence_of(path)) {
            case Presence::absent: return {std::move(default_value), ProtectedReadStatus::missing};
            case Presence::unknown: return tampered;
            case Presence::present: break;
        }
        const files::ReadOutcome file = files::read_regular_file(path, MAX_PROTECTED_FILE_BYTES);
        if (!file.bytes) return tampered;
        const std::string_view bytes = *file.bytes;
        if (!bytes.starts_with(SAVE_MAGIC)) {
            if (!allow_plain) return tampered;
            auto plain = values::parse_json_text(bytes, values::Bom::Reject);
            if (!plain) return tampered;
            return {std::move(plain), ProtectedReadStatus::plain};
        }
        auto document = decode_protected(bytes);
        if (!document) return tampered;
        return {std::move(document), ProtectedReadStatus::ok};
    } catch (const std::exception&) {
        // Only memory can run out here; to the caller that is one more file it cannot use.
        return tampered;
    }
}

ProtectedRead read_pipeline_shadow(const fs::path& path) { return read_protected_json(path, std::nullopt, false); }

void write_pipeline_shadow(const fs::path& path, const ordered_json& data) { write_protected_json(path, data, false); }

bool delete_pipeline_shadow(const fs::path& path) {
    if (path.empty() || presence_of(path) != Presence::present) return false;
    // unlink, not remove: a folder standing at the path is not the shadow copy.
    return ::unlink(path.c_str()) == 0;
}

std::optional<ordered_json> read_json_file(const fs::path& path, std::optional<ordered_json> default_value,
                                           bool allow_bom) {
    if (path.empty()) return default_value;
    const Presence presence = presence_of(path);
    if (presence == Presence::absent) return default_value;
    if (presence == Presence::unknown) {
        const int err = errno;
        throw StorageError(system_words("cannot open " + path.string(), err));
    }
    files::ReadOutcome file;
    try {
        file = files::read_file(path);
    } catch (const std::exception& error) {
        throw StorageError("cannot read " + path.string() + ": " + error.what());
    }
    if (!file.bytes) throw StorageError(file.error);
    if (!allow_bom && file.bytes->starts_with("\xEF\xBB\xBF"))
        throw StorageError(path.string() + " is not valid JSON: it starts with a byte-order mark");
    auto parsed = values::parse_json_text(*file.bytes, allow_bom ? values::Bom::Allow : values::Bom::Reject);
    if (!parsed) throw StorageError(path.string() + " is not valid JSON");
    return parsed;
}

ordered_json read_json_dict(const fs::path& path, std::optional<ordered_json> default_value, bool allow_bom) {
    std::optional<ordered_json> value = read_json_file(path, default_value, allow_bom);
    if (value && value->is_object()) return std::move(*value);
    if (default_value) return std::move(*default_value);
    return ordered_json::object();
}

void write_json_file(const fs::path& path, const ordered_json& data, int indent) {
    const files::WriteOutcome outcome = files::write_file_atomic(path, values::dump_json(data, indent));
    if (!outcome) throw StorageError(outcome.error);
}

}  // namespace quelvar::progress
