#include "services/progress/storage.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/atomic_file.h"
#include "core/json_file.h"
#include "core/json_ordered.h"
#include "core/json_parse.h"
#include "core/values.h"
#include "services/progress/crypto.h"

namespace quelvar::progress {

namespace {

constexpr std::size_t kTagBytes = 32;

std::atomic<std::size_t> whole_decodes{0};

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

// A link whose target is gone is still something standing at the path: a save there is not an
// absent career, which a fresh one would be allowed to replace.
bool link_stands_at(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Puts a second name for the live file at `staged` (a stale file there goes first): a hard
// link, or where the file system has none, a synced copy of its bytes.
files::WriteOutcome stage_backup(const fs::path& live, const fs::path& staged) {
    ::unlink(staged.c_str());
    if (::link(live.c_str(), staged.c_str()) == 0) return {true, {}};
    const int err = errno;
    if (err != EPERM && err != EMLINK && err != EOPNOTSUPP && err != EXDEV)
        return {false, system_words("cannot link " + live.string() + " to " + staged.string(), err)};
    const files::ReadOutcome file = files::read_file(live);
    if (!file.bytes) return {false, file.error};
    return files::write_file_synced(staged, *file.bytes);
}

// The document's text once its tag holds, nothing otherwise.
std::optional<std::string> protected_text(std::string_view bytes, std::size_t max_inflated) {
    const auto blob = base64_decode_strict(bytes.substr(SAVE_MAGIC.size()));
    if (!blob || blob->size() < kTagBytes) return std::nullopt;
    const std::string_view tag = std::string_view(*blob).substr(0, kTagBytes);
    const std::string_view compressed = std::string_view(*blob).substr(kTagBytes);
    if (!constant_time_equal(tag, tag_of(compressed))) return std::nullopt;
    // A valid tag proves the file is ours, not that it is sane: a bound still keeps a
    // leaked-key bomb from exhausting memory.
    return zlib_decompress(compressed, max_inflated);
}

std::optional<ordered_json> decode_protected(std::string_view bytes, std::size_t max_inflated) {
    const auto text = protected_text(bytes, max_inflated);
    if (!text) return std::nullopt;
    whole_decodes.fetch_add(1, std::memory_order_relaxed);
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
    // rather than thrown on, so a save never fails over one bad nickname byte. A document its
    // reader would not inflate is not written over the last one it can read.
    const files::JsonFileText text = files::json_file_text(data, -1, MAX_PROTECTED_INFLATED_BYTES);
    if (!text.text) return {std::nullopt, text.error};
    const std::string compressed = zlib_compress(*text.text);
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
    return write_protected_bytes(path, *encoded.bytes, keep_backup);
}

files::WriteOutcome write_protected_bytes(const fs::path& path, std::string_view payload, bool keep_backup) {
    if (!keep_backup || presence_of(path) != Presence::present) return atomic_write_bytes(path, payload);
    // The file at `path` becomes the backup as it is: whether it was worth keeping is the
    // caller's call, made before saving. The live name is never left empty, so a crash at any
    // step leaves a whole save there: the backup is a second name for the live file, put in
    // place by a rename, and only then does the new save replace the live name. The target
    // exists, so the temporary files' folder does too.
    const fs::path temp = files::temp_path_for(path);
    const fs::path backup = path.string() + ".bak";
    const fs::path staged_backup = files::temp_path_for(backup);
    const fs::path older_backup = backup.string() + ".old";
    if (auto written = files::write_file_synced(temp, payload); !written) return written;
    if (auto staged = stage_backup(path, staged_backup); !staged) {
        ::unlink(temp.c_str());
        return staged;
    }
    // Kept aside under a second name, so that a refused replacement can put it back.
    ::unlink(older_backup.c_str());
    const bool kept_older = ::link(backup.c_str(), older_backup.c_str()) == 0;
    const bool had_backup = kept_older || errno != ENOENT;
    const auto drop = [](const fs::path& file) { ::unlink(file.c_str()); };
    if (const int err = files::rename_replacing(staged_backup, backup); err != 0) {
        for (const fs::path& file : {temp, staged_backup, older_backup}) drop(file);
        return {false, system_words("cannot move " + path.string() + " to " + backup.string(), err)};
    }
    // A backup that already was a second name for the live file (a save killed right here) makes
    // that rename a no-op which leaves the staged name behind.
    drop(staged_backup);
    if (const int err = files::rename_replacing(temp, path); err != 0) {
        // The live file is still the previous save; the backup goes back to the one before it.
        if (kept_older) {
            if (files::rename_replacing(older_backup, backup) != 0) drop(older_backup);
        } else if (!had_backup) {
            drop(backup);
        }
        drop(temp);
        return {false, system_words("cannot replace " + path.string(), err)};
    }
    drop(older_backup);
    files::sync_folder(path.parent_path());
    return {true, {}};
}

ProtectedBytes read_protected_bytes(const fs::path& path) {
    const ProtectedBytes tampered{std::nullopt, ProtectedReadStatus::tampered, {}};
    try {
        if (path.empty()) return {std::nullopt, ProtectedReadStatus::missing, {}};
        switch (presence_of(path)) {
            case Presence::absent:
                if (link_stands_at(path)) return tampered;
                return {std::nullopt, ProtectedReadStatus::missing, {}};
            case Presence::unknown: {
                const int err = errno;
                return {std::nullopt, ProtectedReadStatus::tampered,
                        "cannot look at " + path.string() + ": " + std::strerror(err)};
            }
            case Presence::present: break;
        }
        files::ReadOutcome file = files::read_regular_file(path, MAX_PROTECTED_FILE_BYTES);
        if (!file.bytes) {
            if (file.error_number != 0) return {std::nullopt, ProtectedReadStatus::tampered, file.error};
            return tampered;
        }
        return {std::move(file.bytes), ProtectedReadStatus::ok, {}};
    } catch (const std::exception&) {
        // Only memory can run out here; to the caller that is one more file it cannot use.
        return tampered;
    }
}

ProtectedRead read_protected_json(const fs::path& path, std::optional<ordered_json> default_value, bool allow_plain) {
    const ProtectedBytes file = read_protected_bytes(path);
    if (!file.bytes) {
        if (file.status == ProtectedReadStatus::missing) return {std::move(default_value), file.status, {}};
        return {std::nullopt, file.status, file.read_error};
    }
    return decode_protected_json(*file.bytes, allow_plain);
}

ProtectedRead decode_protected_json(std::string_view bytes, bool allow_plain, std::size_t max_inflated) {
    const ProtectedRead tampered{std::nullopt, ProtectedReadStatus::tampered, {}};
    try {
        if (!bytes.starts_with(SAVE_MAGIC)) {
            if (!allow_plain) return tampered;
            auto plain = values::parse_json_text(bytes, values::Bom::Reject);
            if (!plain) return tampered;
            return {std::move(plain), ProtectedReadStatus::plain, {}};
        }
        auto document = decode_protected(bytes, max_inflated);
        if (!document) return tampered;
        return {std::move(document), ProtectedReadStatus::ok, {}};
    } catch (const std::exception&) {
        // Only memory can run out here; to the caller that is one more file it cannot use.
        return tampered;
    }
}

ProtectedRead peek_protected_members(std::string_view bytes, std::span<const std::string_view> kept) {
    try {
        if (!bytes.starts_with(SAVE_MAGIC)) return {std::nullopt, ProtectedReadStatus::tampered, {}};
        const auto text = protected_text(bytes, MAX_PROTECTED_INFLATED_BYTES);
        if (!text) return {std::nullopt, ProtectedReadStatus::tampered, {}};
        // The signed text is our own writing, which the scan reads as the parse would; what it
        // cannot vouch for goes to the parse, which still builds only the members asked for.
        auto members = values::json_detail::scan_top_members(*text, kept);
        if (!members) members = values::parse_json_members(*text, values::Bom::Reject, kept);
        if (!members) return {std::nullopt, ProtectedReadStatus::tampered, {}};
        return {std::move(members), ProtectedReadStatus::ok, {}};
    } catch (const std::exception&) {
        return {std::nullopt, ProtectedReadStatus::tampered, {}};
    }
}

std::size_t testing::whole_protected_decodes() { return whole_decodes.load(std::memory_order_relaxed); }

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
        file = files::read_regular_file(path, values::MAX_JSON_FILE_BYTES);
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
    return files::write_json_atomic(path, data, indent, values::MAX_JSON_FILE_BYTES);
}

}  // namespace quelvar::progress
