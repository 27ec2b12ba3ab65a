#include "services/progress/storage.h"

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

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

files::WriteOutcome atomic_write_bytes(const fs::path& path, std::string_view payload) {
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return {false, "cannot create folder " + folder.string() + ": " + ec.message()};
    return files::write_file_atomic(path, payload);
}

ProtectedEncode encode_protected_json(const ordered_json& data) {
    // Compact, UTF-8 kept, members in record order; broken UTF-8 inside a text is replaced
    // rather than thrown on, so a save never fails over one bad nickname byte.
    const std::string text = values::dump_json(data, -1);
    const std::string compressed = zlib_compress(text);
    if (compressed.empty()) return {std::nullopt, "cannot compress the document"};
    std::string blob = tag_of(compressed);
    blob += compressed;
    std::string payload(SAVE_MAGIC);
    payload += base64_encode(blob);
    return {std::move(payload), {}};
}

files::WriteOutcome write_protected_json(const fs::path& path, const ordered_json& data, bool keep_backup) {
    const ProtectedEncode encoded = encode_protected_json(data);
    if (!encoded.bytes) return {false, encoded.error};
    const std::string& payload = *encoded.bytes;
    if (!keep_backup || presence_of(path) != Presence::present) return atomic_write_bytes(path, payload);
    // The file at `path` becomes the backup as it is: whether it was worth keeping is the
    // caller's call, made before saving. The target exists, so the temporary file's folder
    // does too.
    const fs::path temp = files::temp_path_for(path);
    const fs::path backup = path.string() + ".bak";
    if (auto written = files::write_file_synced(temp, payload); !written) return written;
    if (const int err = files::rename_replacing(path, backup); err != 0) {
        ::unlink(temp.c_str());
        return {false, system_words("cannot move " + path.string() + " to " + backup.string(), err)};
    }
    if (const int err = files::rename_replacing(temp, path); err != 0) {
        // Left as they are: the previous save in the backup, the new one in the temporary file.
        return {false, system_words("cannot replace " + path.string(), err)};
    }
    files::sync_folder(path.parent_path());
    return {true, {}};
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
        return decode_protected_json(*file.bytes, allow_plain);
    } catch (const std::exception&) {
        // Only memory can run out here; to the caller that is one more file it cannot use.
        return tampered;
    }
}

ProtectedRead decode_protected_json(std::string_view bytes, bool allow_plain) {
    const ProtectedRead tampered{std::nullopt, ProtectedReadStatus::tampered};
    try {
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

files::WriteOutcome write_pipeline_shadow(const fs::path& path, const ordered_json& data) {
    return write_protected_json(path, data, false);
}

bool delete_pipeline_shadow(const fs::path& path) {
    if (path.empty() || presence_of(path) != Presence::present) return false;
    // unlink, not remove: a folder standing at the path is not the shadow copy.
    return ::unlink(path.c_str()) == 0;
}

JsonFileRead read_json_file(const fs::path& path, std::optional<ordered_json> default_value, bool allow_bom) {
    const auto failed = [](std::string words) { return JsonFileRead{std::nullopt, std::move(words)}; };
    if (path.empty()) return {std::move(default_value), std::nullopt};
    const Presence presence = presence_of(path);
    if (presence == Presence::absent) return {std::move(default_value), std::nullopt};
    if (presence == Presence::unknown) {
        const int err = errno;
        return failed(system_words("cannot open " + path.string(), err));
    }
    files::ReadOutcome file;
    try {
        file = files::read_file(path);
    } catch (const std::exception& error) {
        return failed("cannot read " + path.string() + ": " + error.what());
    }
    if (!file.bytes) return failed(file.error);
    if (!allow_bom && file.bytes->starts_with("\xEF\xBB\xBF"))
        return failed(path.string() + " is not valid JSON: it starts with a byte-order mark");
    auto parsed = values::parse_json_text(*file.bytes, allow_bom ? values::Bom::Allow : values::Bom::Reject);
    if (!parsed) return failed(path.string() + " is not valid JSON");
    return {std::move(parsed), std::nullopt};
}

JsonFileRead read_json_dict(const fs::path& path, std::optional<ordered_json> default_value, bool allow_bom) {
    JsonFileRead read = read_json_file(path, default_value, allow_bom);
    if (!read.ok() || (read.data && read.data->is_object())) return read;
    if (default_value) return {std::move(default_value), std::nullopt};
    return {ordered_json::object(), std::nullopt};
}

files::WriteOutcome write_json_file(const fs::path& path, const ordered_json& data, int indent) {
    return files::write_file_atomic(path, values::dump_json(data, indent));
}

}  // namespace quelvar::progress
