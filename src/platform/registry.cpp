/*
 * Keeps named values in a JSON file of objects, each key holding texts and whole numbers. Reading
 * and writing both go through load(), which tells a missing file (an empty object) from a damaged
 * or unreadable one, and find_folded(), which matches names without regard to case. A write loads
 * the whole document, changes one slot and writes the document back, first moving a file without a
 * JSON object aside.
 */
#include "platform/registry.h"

#include <cerrno>
#include <limits>
#include <system_error>

#include <nlohmann/json.hpp>

#include "core/atomic_file.h"
#include "core/json_file.h"
#include "core/log/logger.h"
#include "core/values.h"

namespace quelvar::platform {

namespace fs = std::filesystem;
using values::ordered_json;

namespace {

// Steam keeps a handful of values; a file far larger than this is not ours.
constexpr std::uintmax_t MAX_REGISTRY_BYTES = 4 * 1024 * 1024;

std::optional<std::string> env_text(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return std::nullopt;
    return std::string(value);
}

// The first member whose name matches without regard to case; end() when none does.
ordered_json::iterator find_folded(ordered_json& object, std::string_view name) {
    // If two names differ only in case, reads and writes both take the one that comes first in the
    // file.
    const std::string wanted = values::to_lower(name);
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (values::to_lower(it.key()) == wanted) return it;
    }
    return object.end();
}

struct Loaded {
    std::optional<ordered_json> document;  // the file's object; empty object when there is no file
    bool damaged = false;                  // there is a file, but no JSON object in it
    std::string error;                     // the file exists and cannot be read at all
};

Loaded load(const fs::path& file) {
    const auto read = files::read_regular_file(file, MAX_REGISTRY_BYTES);
    if (!read.bytes) {
        // No file is an ordinary start: the empty object lets a read find nothing and a write add
        // the first key.
        if (read.error_number == ENOENT) return {ordered_json::object(), false, {}};
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(file, ec))) return {ordered_json::object(), false, {}};
        if (read.error_number != 0) return {std::nullopt, false, read.error};
        return {std::nullopt, true, read.error};
    }
    auto document = values::parse_json_text(*read.bytes, values::Bom::Reject);
    // Valid JSON of another kind, such as [] or 5, is damage too, since the lookups need an
    // object. The error stays empty, which is what lets write_registry_value() move the file
    // aside.
    if (!document || !document->is_object()) return {std::nullopt, true, {}};
    return {std::move(document), false, {}};
}

}  // namespace

fs::path registry_file() {
    if (auto chosen = env_text(REGISTRY_FILE_ENV.data())) return *chosen;
    fs::path config_home;
    // A relative XDG_CONFIG_HOME such as "conf" is passed over for HOME; with HOME unset too, the
    // path becomes /.config/quelvar/registry.json.
    if (auto xdg = env_text("XDG_CONFIG_HOME"); xdg && fs::path(*xdg).is_absolute()) {
        config_home = *xdg;
    } else {
        config_home = fs::path(env_text("HOME").value_or("/")) / ".config";
    }
    return config_home / "quelvar" / "registry.json";
}

std::optional<RegistryValue> read_registry_value(std::string_view key_path, std::string_view value_name,
                                                 const fs::path& file) {
    try {
        auto loaded = load(file);
        if (!loaded.document) return std::nullopt;
        auto key = find_folded(*loaded.document, key_path);
        if (key == loaded.document->end() || !key->is_object()) return std::nullopt;
        auto value = find_folded(*key, value_name);
        if (value == key->end()) return std::nullopt;
        if (value->is_string()) return RegistryValue(value->get<std::string>());
        // Unsigned is asked first because is_number_integer() is true for unsigned numbers as
        // well, and a large one would wrap when read as signed: 9223372036854775808 gives nothing
        // here instead of a negative number.
        if (value->is_number_unsigned()) {
            const auto number = value->get<std::uint64_t>();
            if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
            return RegistryValue(static_cast<std::int64_t>(number));
        }
        if (value->is_number_integer()) return RegistryValue(value->get<std::int64_t>());
        return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool write_registry_value(std::string_view key_path, std::string_view value_name, const RegistryValue& value,
                          const fs::path& file) {
    auto log = logging::logger();
    try {
        auto loaded = load(file);
        // Tested before the damage mark: a result carrying both is refused and the file left where
        // it is.
        if (!loaded.error.empty()) {
            log->warn("Cannot update the registry file " + file.string() + ": " + loaded.error);
            return false;
        }
        if (loaded.damaged) {
            const fs::path aside = file.string() + ".invalid";
            // The old bytes must be out of the way before anything is written; if the rename
            // fails, the write is given up and the file keeps its content.
            if (const int error = files::rename_replacing(file, aside); error != 0) {
                log->warn("Cannot move the damaged registry file " + file.string() +
                          " aside: " + std::generic_category().message(error));
                return false;
            }
            log->warn("The registry file " + file.string() + " was damaged; kept as " + aside.string());
            loaded.document = ordered_json::object();
        }
        auto& document = *loaded.document;
        // Names already there keep their spelling and their place in the file.
        auto key = find_folded(document, key_path);
        if (key == document.end()) {
            document[std::string(key_path)] = ordered_json::object();
            // Looked up again because the insertion may move the members of an ordered_json
            // object, leaving earlier iterators invalid.
            key = find_folded(document, key_path);
        } else if (!key->is_object()) {
            *key = ordered_json::object();
        }
        auto existing = find_folded(*key, value_name);
        ordered_json& slot = existing != key->end() ? *existing : (*key)[std::string(value_name)];
        std::visit([&slot](const auto& v) { slot = v; }, value);

        std::error_code ec;
        // ec keeps a failure from throwing; whether the folder is usable shows in the write that
        // follows.
        if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
        const auto written = files::write_json_atomic(file, document, 4, MAX_REGISTRY_BYTES);
        if (!written) {
            log->warn("Cannot write the registry file " + file.string() + ": " + written.error);
            return false;
        }
        return true;
    } catch (const std::exception& error) {
        log->warn("Cannot write the registry file " + file.string() + ": " + error.what());
        return false;
    }
}

}  // namespace quelvar::platform
