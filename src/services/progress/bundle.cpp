#include "services/progress/bundle.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "config/constants.h"
#include "core/atomic_file.h"
#include "core/json_file.h"
#include "core/regular_file.h"
#include "core/csv.h"
#include "core/log/logger.h"
#include "core/values.h"
#include "services/progress/import_journal.h"
#include "services/progress/storage.h"

namespace quelvar::progress {
namespace {

using values::member;

// The list format has had one version; 1.0 is how some JSON writers spell it. true is not
// taken for 1: a writer that put a boolean there did not write this format.
bool is_number_one(const ordered_json& value) {
    if (value.is_number_integer()) return value.get<std::int64_t>() == 1;
    if (value.is_number_float()) return value.get<double>() == 1.0;
    return false;
}

bool is_custom_list_shape(const ordered_json& list) {
    return list.is_object() && is_number_one(member(list, "version")) && member(list, "csv_b64").is_string();
}

std::string hex_byte(unsigned char byte) {
    char text[5];
    std::snprintf(text, sizeof text, "0x%02x", byte);
    return text;
}

// The fault described the way a decoder reports it, for the player to find the bad spot.
std::optional<std::string> utf8_fault(std::string_view bytes) {
    const auto fault = values::find_utf8_fault(bytes);
    if (!fault) return std::nullopt;
    return "cannot decode byte " + hex_byte(static_cast<unsigned char>(bytes[fault->position])) + " at position " +
           std::to_string(fault->position) + ": " + fault->reason;
}

// Header names as spreadsheets leave them: blanks around them, and sometimes byte-order
// marks glued to the first one that trimming does not count as white space.
std::string header_name(const std::string& cell) {
    std::string name = values::trim(cell);
    std::string_view rest = name;
    while (rest.starts_with(values::UTF8_BOM)) rest.remove_prefix(values::UTF8_BOM.size());
    return std::string(rest);
}

std::string system_words(int err) { return std::strerror(err); }

// What a step that did its work answers.
const files::WriteOutcome kDone{true, {}};

// The whole file, or the system's words for why it could not be read.
files::ReadOutcome read_bytes(const fs::path& path) {
    const files::OpenedFile opened = files::open_regular_file(path);
    if (!opened) return {std::nullopt, "cannot read " + path.string() + ": " + opened.reason(), opened.error_number};
    const int fd = opened.fd.get();
    std::string bytes;
    std::array<char, 64 * 1024> chunk{};
    while (true) {
        const ssize_t got = ::read(fd, chunk.data(), chunk.size());
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            return {std::nullopt, "cannot read " + path.string() + ": " + system_words(err), err};
        }
        bytes.append(chunk.data(), static_cast<std::size_t>(got));
    }
    return {std::move(bytes), {}, 0};
}

files::WriteOutcome create_folder_of(const fs::path& target) {
    const fs::path folder = target.parent_path();
    if (folder.empty()) return kDone;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return {false, "cannot create folder " + folder.string() + ": " + ec.message()};
    return kDone;
}

void log_custom_list_failure(const std::string& text) {
    try {
        logging::logger()->error("Failed to restore custom_whitelist: {}", text);
    } catch (...) {
        // A log that cannot be written must not turn a settled outcome into a failed restore.
    }
}

// The list's bytes when the bundle's list is usable, else nothing.
std::optional<std::string> usable_custom_list_bytes(const ordered_json& list) {
    if (!is_custom_list_shape(list)) return std::nullopt;
    auto bytes = decode_base64_skipping_foreign(member(list, "csv_b64").get_ref<const std::string&>());
    if (!bytes || check_custom_list_bytes(*bytes)) return std::nullopt;
    return bytes;
}

// Staged files not yet handed to the commit; removed again if they never are.
class Staging {
public:
    Staging() = default;
    Staging(const Staging&) = delete;
    Staging& operator=(const Staging&) = delete;
    ~Staging() {
        for (const auto& file : files_) ::unlink(staged_path_of(file.target).c_str());
    }

    // Writes the bytes to "<target>.tmp", synced to disk; the target itself is not touched.
    files::WriteOutcome add(const ReplacedFile& file, std::string_view bytes) {
        files::WriteOutcome written = files::write_file_synced(staged_path_of(file.target), bytes);
        if (written) files_.push_back(file);
        return written;
    }

    // The staged files, in staging order, for the commit, which owns them from here on.
    std::vector<ReplacedFile> release() { return std::exchange(files_, {}); }

private:
    std::vector<ReplacedFile> files_;
};

}  // namespace

std::string_view to_word(CustomListRestoreStatus status) {
    switch (status) {
        case CustomListRestoreStatus::skipped: return "skipped";
        case CustomListRestoreStatus::invalid: return "invalid";
        case CustomListRestoreStatus::identical: return "identical";
        case CustomListRestoreStatus::restored: return "restored";
        case CustomListRestoreStatus::error: return "error";
    }
    return "error";
}

bool is_valid_portable_progress_bundle(const ordered_json& bundle) {
    if (!bundle.is_object()) return false;
    const ordered_json& type = member(bundle, "bundle_type");
    const std::string type_text = values::is_truthy(type) ? values::trim(values::to_text(type)) : std::string();
    if (type_text != BUNDLE_TYPE) return false;
    if (!member(bundle, "local_profile").is_object()) return false;
    if (!member(bundle, "tournament_progress").is_object()) return false;
    if (!member(bundle, "leaderboard").is_object()) return false;
    const ordered_json& channels = member(bundle, "trusted_channels");
    if (!channels.is_null() && !channels.is_object()) return false;
    const ordered_json& list = member(bundle, "custom_whitelist");
    return list.is_null() || is_custom_list_shape(list);
}

std::optional<std::string> check_custom_list_bytes(std::string_view bytes) {
    if (bytes.empty()) return "custom_whitelist.csv is empty";
    if (bytes.size() > MAX_CUSTOM_LIST_BYTES) return "custom_whitelist.csv exceeds 2 MB limit";
    if (auto fault = utf8_fault(bytes)) return "custom_whitelist.csv is not valid UTF-8: " + *fault;
    std::string_view text = bytes;
    if (text.starts_with(values::UTF8_BOM)) text.remove_prefix(values::UTF8_BOM.size());

    // A list with an unterminated quote is broken wherever the quote sits, so the parse
    // error is judged before the rows are.
    const csv::ParseOutcome parsed = csv::parse(text);
    if (!parsed.ok()) return "custom_whitelist.csv is corrupted: " + *parsed.error;
    if (parsed.rows.empty() || parsed.rows.front().empty()) return "custom_whitelist.csv has no headers";

    std::set<std::string> headers;
    for (const auto& cell : parsed.rows.front()) headers.insert(header_name(cell));
    if (!headers.contains("Type") || !headers.contains("ID")) {
        return "custom_whitelist.csv missing required headers (Type, ID)";
    }
    for (std::size_t i = 1; i < parsed.rows.size(); ++i) {
        for (const auto& cell : parsed.rows[i]) {
            if (!values::trim(cell).empty()) return std::nullopt;
        }
    }
    return "custom_whitelist.csv has no content rows";
}

std::optional<std::string> decode_base64_skipping_foreign(std::string_view text) {
    std::string out;
    out.reserve(text.size() / 4 * 3 + 3);
    std::uint32_t acc = 0;
    int quad_pos = 0;
    int pads = 0;
    for (const char c : text) {
        if (c == '=') {
            // Padding only counts once two characters of a group are in; enough of it ends
            // the data, and whatever follows is ignored.
            if (quad_pos >= 2 && quad_pos + ++pads >= 4) return out;
            continue;
        }
        int v = -1;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '+')
            v = 62;
        else if (c == '/')
            v = 63;
        if (v < 0) continue;
        pads = 0;
        // Bytes come out as soon as their bits are in, so that padding can end a short group.
        acc = (acc << 6) | std::uint32_t(v);
        if (quad_pos > 0) out += char((acc >> (6 - 2 * quad_pos)) & 0xFF);
        quad_pos = (quad_pos + 1) % 4;
    }
    if (quad_pos != 0) return std::nullopt;  // one character too many, or missing padding
    return out;
}

BundleRestore import_portable_progress_bundle(const ordered_json& bundle, const fs::path& local_profile_path,
                                              const fs::path& progress_path, const fs::path& leaderboard_path,
                                              const fs::path& trusted_channels_path,
                                              const ProfileNormalizer& normalize_local_profile,
                                              const ordered_json& default_leaderboard_data,
                                              const fs::path& local_grants_path, const fs::path& roaming_shadow_path,
                                              const fs::path& custom_whitelist_path, const SettingsChange& settings) {
    // An empty path would stage "./.tmp" and only fail at its rename, after others went in.
    for (const fs::path* required : {&local_profile_path, &progress_path, &leaderboard_path, &trusted_channels_path}) {
        if (required->empty()) return {false, "a progress file path is missing", CustomListRestoreStatus::skipped};
    }

    // Settle what becomes of the custom list before anything is written.
    auto status = CustomListRestoreStatus::skipped;
    std::optional<std::string> list_bytes;
    if (!custom_whitelist_path.empty() && bundle.contains("custom_whitelist")) {
        list_bytes = usable_custom_list_bytes(member(bundle, "custom_whitelist"));
        status = list_bytes ? CustomListRestoreStatus::restored : CustomListRestoreStatus::invalid;
    }
    if (list_bytes) {
        std::error_code ec;
        const bool present = fs::exists(custom_whitelist_path, ec);
        std::optional<std::string> fault;
        if (ec) {
            fault = "cannot inspect " + custom_whitelist_path.string() + ": " + ec.message();
        } else if (present) {
            const files::ReadOutcome current = read_bytes(custom_whitelist_path);
            if (!current.bytes) {
                fault = current.error;
            } else if (*current.bytes == *list_bytes) {
                status = CustomListRestoreStatus::identical;
                list_bytes.reset();
            }
        }
        if (fault) {
            log_custom_list_failure(*fault);
            status = CustomListRestoreStatus::error;
            list_bytes.reset();
        }
    }

    const ordered_json& bundle_career = member(bundle, "tournament_progress");
    const ordered_json& bundle_leaderboard = member(bundle, "leaderboard");
    const ordered_json& bundle_channels = member(bundle, "trusted_channels");
    const ordered_json profile = normalize_local_profile(member(bundle, "local_profile"));
    // The career goes back as exported: the career load supplies the co-op and competition
    // keys a bundle leaves out.
    const ordered_json career = values::is_truthy(bundle_career) ? bundle_career : ordered_json::object();
    const ordered_json& leaderboard =
        values::is_truthy(bundle_leaderboard) ? bundle_leaderboard : default_leaderboard_data;
    const ordered_json channels = values::is_truthy(bundle_channels)
                                      ? bundle_channels
                                      : ordered_json{{"version", 1}, {"channels", ordered_json::object()}};

    // A failure from here to the commit returns, and `staging` then removes what was staged;
    // the old files were never touched. The list is staged first and goes in first.
    Staging staging;
    bool list_staged = false;
    if (list_bytes) {
        files::WriteOutcome staged = create_folder_of(custom_whitelist_path);
        if (staged) staged = staging.add({custom_whitelist_path, true, true}, *list_bytes);
        list_staged = staged.ok;
        if (!staged) {
            log_custom_list_failure(staged.error);
            status = CustomListRestoreStatus::error;
        }
    }
    // Right after the list, so that it stays out with a list whose rename is refused.
    bool settings_staged = false;
    if (!settings.path.empty() && settings.settings_for) {
        const auto bytes =
            settings.settings_for(status, list_staged ? staged_path_of(custom_whitelist_path) : fs::path());
        if (bytes) {
            if (files::WriteOutcome staged = staging.add({settings.path, false, false, list_staged}, *bytes); !staged) {
                return {false, staged.error, CustomListRestoreStatus::skipped};
            }
            settings_staged = true;
        }
    }
    // Each file as its own reader takes it back.
    const auto stage_plain = [&staging](const fs::path& target, const ordered_json& value,
                                        std::uintmax_t reader_limit = values::MAX_JSON_FILE_BYTES) {
        files::JsonFileText text = files::json_file_text(value, 2, reader_limit);
        if (!text.text) return files::WriteOutcome{false, "cannot write " + target.string() + ": " + text.error};
        return staging.add({target}, *text.text);
    };
    const auto stage_protected = [&staging](const ReplacedFile& file, const ordered_json& value) {
        if (files::WriteOutcome made = create_folder_of(file.target); !made) return made;
        const ProtectedEncode encoded = encode_protected_json(value);
        if (!encoded.bytes) return files::WriteOutcome{false, encoded.error};
        return staging.add(file, *encoded.bytes);
    };
    files::WriteOutcome staged = stage_plain(local_profile_path, profile, config::MAX_LOCAL_PROFILE_BYTES);
    if (staged) staged = stage_protected({progress_path}, career);
    if (staged) staged = stage_plain(leaderboard_path, leaderboard);
    if (staged) staged = stage_plain(trusted_channels_path, channels);
    if (staged && !local_grants_path.empty()) {
        const ordered_json& grants = member(bundle, "local_grants");
        staged = stage_protected({local_grants_path}, grants.is_object() ? grants : ordered_json::object());
    }
    if (!staged) return {false, staged.error, CustomListRestoreStatus::skipped};
    if (!roaming_shadow_path.empty()) {
        // Its failure may be dropped: the career load heals a stale shadow from the live file.
        // Staged with the others, it changes sides with the career it mirrors.
        std::ignore = stage_protected({roaming_shadow_path, false, true}, career);
    }

    // From the journal on, a kill leaves either every old file or every new one to the next start.
    const ReplaceOutcome committed = replace_files_together(import_journal_path(local_profile_path), staging.release());
    if (!committed.ok) {
        // Every file is back as it was, the list included.
        if (status != CustomListRestoreStatus::error) status = CustomListRestoreStatus::skipped;
        return {false, committed.error, status};
    }
    for (const KeptFile& kept : committed.kept) {
        if (kept.target != custom_whitelist_path) continue;
        log_custom_list_failure(kept.error);
        status = CustomListRestoreStatus::error;
        settings_staged = false;  // kept out with the list
    }
    return {true, {}, status, settings_staged};
}

}  // namespace quelvar::progress
