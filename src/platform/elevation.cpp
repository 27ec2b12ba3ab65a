#include "platform/elevation.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "core/atomic_file.h"
#include "core/values.h"

namespace quelvar::platform {

namespace fs = std::filesystem;

namespace {

constexpr std::uintmax_t MAX_STATUS_BYTES = 64 * 1024;

// The stand-in's answer for `entry`; nothing when this is no test build, there is no stand-in,
// or it says nothing usable about the entry.
std::optional<bool> stand_in_answer(const std::string& entry) {
    if (!QUELVAR_TEST_HOOKS) return std::nullopt;
    const char* file = std::getenv(TEST_INTEGRITY_FILE_ENV.data());
    if (!file || !*file) return std::nullopt;
    const auto document = values::read_json_file(file, values::Bom::Allow);
    if (!document || !document->is_object()) return std::nullopt;
    const auto found = document->find(entry);
    if (found == document->end() || !found->is_string()) return std::nullopt;
    const std::string level = values::trim_lower(found->get<std::string>());
    if (level == "high") return true;
    if (level == "medium") return false;
    return std::nullopt;
}

// The second field of the "Uid:" line: real, effective, saved and file-system uid follow it.
std::optional<long long> effective_uid(const std::string& status) {
    std::size_t at = 0;
    while (at < status.size()) {
        const auto end = std::min(status.find('\n', at), status.size());
        const std::string_view line(status.data() + at, end - at);
        at = end + 1;
        if (!line.starts_with("Uid:")) continue;
        const std::string fields(line.substr(4));
        const char* cursor = fields.c_str();
        char* after = nullptr;
        std::strtoll(cursor, &after, 10);
        if (after == cursor) return std::nullopt;
        cursor = after;
        const long long uid = std::strtoll(cursor, &after, 10);
        if (after == cursor) return std::nullopt;
        return uid;
    }
    return std::nullopt;
}

}  // namespace

bool is_current_process_elevated() {
    if (const auto answer = stand_in_answer("self")) return *answer;
    return ::geteuid() == 0;
}

std::optional<bool> is_process_elevated(std::int64_t pid, const fs::path& proc_root) {
    if (const auto answer = stand_in_answer(std::to_string(pid))) return answer;
    if (pid <= 0) return std::nullopt;
    const auto read = files::read_regular_file(proc_root / std::to_string(pid) / "status", MAX_STATUS_BYTES);
    if (!read.bytes) return std::nullopt;
    const auto uid = effective_uid(*read.bytes);
    if (!uid) return std::nullopt;
    // Tests run as root: a stand-in may rate every process it does not name (it must exist).
    if (const auto answer = stand_in_answer("others")) return answer;
    return *uid == 0;
}

}  // namespace quelvar::platform
