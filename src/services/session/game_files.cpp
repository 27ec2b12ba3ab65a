#include "services/session/game_files.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/atomic_file.h"
#include "core/log/logger.h"
#include "core/values.h"
#include "platform/game_fs.h"

namespace quelvar::session {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kAssistsFilename = "assists.ini";
constexpr std::string_view kCmBackupFilename = "data.acd~cm_bak_ep";
constexpr std::string_view kCarDataFilename = "data.acd";
constexpr std::string_view kPhysicsSection = "PHYSICS_EXPERIMENTS";
constexpr std::string_view kPhysicsKey = "EXTENDED_PHYSICS";
// The game reads its settings the Windows way; a line we add to a file that shows no habit of its
// own ends the Windows way too.
constexpr std::string_view kWindowsLineEnd = "\r\n";
// general.ini is a few kilobytes; anything near this is not the extension's file.
constexpr std::uintmax_t kMaxIniBytes = 16 * 1024 * 1024;

std::string system_words(int err) { return std::strerror(err); }

void log_preserved_backup(const fs::path& backup) {
    logging::logger()->info("[DIRECT LAUNCHER] Assists backup {} already exists; preserving authentic backup.",
                            backup.string());
}

// Copies `source` to `backup` with its permissions and time stamps. The copy is written whole under
// a temporary name and only then takes the backup's name, so a failure part-way never leaves a
// partial backup that a later launch would keep and the restore would put back. Empty on success,
// "exists" when a backup appeared meanwhile, else the words of the step that failed.
std::string copy_to_backup(const fs::path& source, const fs::path& backup) {
    struct stat st {};
    if (::stat(source.c_str(), &st) != 0) return "cannot inspect " + source.string() + ": " + system_words(errno);
    auto read = files::read_file(source);
    if (!read.bytes) return read.error;
    const fs::path temp = files::temp_path_for(backup);
    if (auto written = files::write_file_synced(temp, *read.bytes); !written) return written.error;
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (::chmod(temp.c_str(), st.st_mode & 07777) != 0 || ::utimensat(AT_FDCWD, temp.c_str(), times, 0) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return "cannot keep the times of " + source.string() + ": " + system_words(err);
    }
    if (const int err = files::rename_no_replace(temp, backup); err != 0) {
        ::unlink(temp.c_str());
        if (err == EEXIST) return "exists";
        return "cannot rename " + temp.string() + " to " + backup.string() + ": " + system_words(err);
    }
    files::sync_folder(backup.parent_path());
    return {};
}

// The value of a text that the shared real reader refused only for its size: a decimal number
// beyond the largest real ("1e400") is infinite, one below the smallest is zero ("1e-400"). Nothing
// for any other text. An infinite value has no integer form, an error where a text that is no
// number falls back to the key's default.
std::optional<double> out_of_range_value(std::string_view raw) {
    const std::string trimmed = values::trim(raw);
    std::string_view text = trimmed;
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t at = 0;
    bool any_digit = false;
    bool nonzero_seen = false;
    long long magnitude = 0;  // the value is 0.<significant digits> times ten to magnitude + exponent
    for (; at < text.size() && is_digit(text[at]); ++at) {
        any_digit = true;
        if (text[at] != '0') nonzero_seen = true;
        if (nonzero_seen) ++magnitude;
    }
    if (at < text.size() && text[at] == '.') {
        for (++at; at < text.size() && is_digit(text[at]); ++at) {
            any_digit = true;
            if (nonzero_seen) continue;
            if (text[at] == '0')
                --magnitude;
            else
                nonzero_seen = true;
        }
    }
    if (!any_digit) return std::nullopt;
    long long exponent = 0;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        bool negative_exponent = false;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative_exponent = text[at++] == '-';
        const std::size_t first = at;
        for (; at < text.size() && is_digit(text[at]); ++at)
            exponent = std::min(exponent * 10 + (text[at] - '0'), 1'000'000'000LL);
        if (at == first) return std::nullopt;
        if (negative_exponent) exponent = -exponent;
    }
    if (at != text.size() || !nonzero_seen) return std::nullopt;
    // The largest real is about 0.18e309: a refused number of that size or more is too large, any
    // other refused one too small.
    const double value = magnitude + exponent >= 309 ? HUGE_VAL : 0.0;
    return negative ? -value : value;
}

struct IntegerText {
    std::string digits;
    std::string error;
};

// The assist's value as the game's integer: read as a real, truncated toward zero, written in full
// however large. A value that is no number gives the key's default.
IntegerText integer_text(std::string_view key, const nlohmann::ordered_json* value, std::int64_t fallback) {
    std::optional<double> real;
    if (value) {
        real = values::to_real(*value);
        if (!real && value->is_string()) real = out_of_range_value(value->get_ref<const std::string&>());
    }
    if (!real || std::isnan(*real)) return {std::to_string(fallback), {}};
    if (std::isinf(*real)) return {{}, "cannot write " + std::string(key) + ": an infinite value has no integer form"};
    const double whole = std::trunc(*real) + 0.0;  // -0.5 truncates to -0.0, which must read "0"
    char buffer[400];
    const auto printed = std::to_chars(buffer, buffer + sizeof buffer, whole, std::chars_format::fixed, 0);
    return {std::string(buffer, printed.ptr), {}};
}

// ---- general.ini, line by line -------------------------------------------------------------------

struct RawLine {
    std::string_view text;
    std::string_view ending;
};

// The length of the line break starting at `at`, 0 when none does: LF, CR LF, a lone CR, and the
// other separators a Unicode reader breaks lines at (VT, FF, FS, GS, RS, NEL, U+2028, U+2029). The
// multi-byte ones can be matched on bytes: their lead byte is never part of another sequence.
std::size_t line_break_at(std::string_view bytes, std::size_t at) {
    switch (bytes[at]) {
        case '\r': return at + 1 < bytes.size() && bytes[at + 1] == '\n' ? 2 : 1;
        case '\n':
        case '\v':
        case '\f':
        case '\x1c':
        case '\x1d':
        case '\x1e': return 1;
        case '\xC2': return bytes.substr(at, 2) == "\xC2\x85" ? 2 : 0;
        case '\xE2': {
            const std::string_view three = bytes.substr(at, 3);
            return three == "\xE2\x80\xA8" || three == "\xE2\x80\xA9" ? 3 : 0;
        }
        default: return 0;
    }
}

std::vector<RawLine> split_raw_lines(std::string_view bytes) {
    std::vector<RawLine> lines;
    std::size_t start = 0;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = line_break_at(bytes, at);
        if (length == 0) {
            ++at;
            continue;
        }
        lines.push_back({bytes.substr(start, at - start), bytes.substr(at, length)});
        at += length;
        start = at;
    }
    if (start < bytes.size()) lines.push_back({bytes.substr(start), {}});
    return lines;
}

// The line as the extension's settings are compared: bytes that are not UTF-8 do not count.
std::string readable(std::string_view text) {
    std::string out;
    while (!text.empty()) {
        const auto fault = values::find_utf8_fault(text);
        if (!fault) {
            out += text;
            break;
        }
        out += text.substr(0, fault->position);
        text.remove_prefix(fault->position + fault->length);
    }
    return out;
}

struct CodePoint {
    char32_t value;
    std::size_t length;
};

// One code point of text already known to be UTF-8.
CodePoint decode_at(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t value = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    for (std::size_t k = 1; k < length && at + k < text.size(); ++k)
        value = (value << 6) | (static_cast<unsigned char>(text[at + k]) & 0x3F);
    return {value, length};
}

// White space as the settings' names are trimmed: ASCII's, FS..US, and Unicode's spaces and
// separators. The byte-order mark is not white space, which is why a header right behind it is no
// header.
bool is_blank(char32_t c) {
    if (c == ' ' || (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x1F)) return true;
    if (c < 0x85) return false;
    return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view trim_blank(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const CodePoint cp = decode_at(text, begin);
        if (!is_blank(cp.value)) break;
        begin += cp.length;
    }
    std::size_t end = begin;
    for (std::size_t at = begin; at < text.size();) {
        const CodePoint cp = decode_at(text, at);
        at += cp.length;
        if (!is_blank(cp.value)) end = std::min(at, text.size());
    }
    return text.substr(begin, end - begin);
}

// Trimmed and upper-cased, the form in which section and key names are compared.
std::string name_form(std::string_view text) {
    text = trim_blank(text);
    const bool ascii =
        std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii) return values::to_upper(text);
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// The line end the file itself uses: its first CR LF, LF or lone CR.
std::string_view own_line_end(const std::vector<RawLine>& lines) {
    for (const RawLine& line : lines)
        if (line.ending == "\r\n" || line.ending == "\n" || line.ending == "\r") return line.ending;
    return kWindowsLineEnd;
}

}  // namespace

bool backup_assists_config(const fs::path& cfg_dir) {
    if (cfg_dir.empty()) return false;
    const fs::path backup = cfg_dir / ASSISTS_BACKUP_FILENAME;
    // An existing backup holds the player's file from before a launch that was never undone, while
    // assists.ini may still hold our values: it is never replaced.
    if (platform::is_regular_file(backup)) {
        log_preserved_backup(backup);
        return true;
    }
    const fs::path source = cfg_dir / kAssistsFilename;
    if (!platform::is_regular_file(source)) return false;
    const std::string error = copy_to_backup(source, backup);
    if (error.empty()) return true;
    if (error == "exists") {
        log_preserved_backup(backup);
        return true;
    }
    logging::logger()->error("[DIRECT LAUNCHER] Failed to backup assists.ini: {}", error);
    return false;
}

AssistsWrite write_deterministic_assists(const fs::path& cfg_dir, const nlohmann::ordered_json& assists_dict) {
    std::string text = "[ASSISTS]\n";
    for (const auto& [key, fallback] : DEFAULT_ASSISTS) {
        const nlohmann::ordered_json* value = nullptr;
        if (assists_dict.is_object()) {
            if (const auto found = assists_dict.find(std::string(key)); found != assists_dict.end()) value = &*found;
        }
        IntegerText number = integer_text(key, value, fallback);
        if (!number.error.empty()) return {std::nullopt, std::move(number.error)};
        text += key;
        text += '=';
        text += number.digits;
        text += '\n';
    }
    const fs::path target = cfg_dir / kAssistsFilename;
    // A player who made the file read-only gets a failed launch rather than a file replaced behind
    // their back (the atomic rename would not ask).
    if (::access(target.c_str(), W_OK) != 0 && errno != ENOENT)
        return {std::nullopt, "cannot write " + target.string() + ": " + system_words(errno)};
    if (auto written = files::write_file_atomic(target, text); !written) return {std::nullopt, written.error};
    return {std::move(text), {}};
}

bool restore_assists_config(const fs::path& cfg_dir) {
    if (cfg_dir.empty()) return false;
    const fs::path backup = cfg_dir / ASSISTS_BACKUP_FILENAME;
    if (!platform::is_regular_file(backup)) return false;
    if (const int err = files::rename_replacing(backup, cfg_dir / kAssistsFilename); err != 0) {
        logging::logger()->error("[DIRECT LAUNCHER] Failed to restore assists backup {}: {}", backup.string(),
                                 system_words(err));
        return false;
    }
    files::sync_folder(cfg_dir);
    logging::logger()->info("[DIRECT LAUNCHER] Restored original assists.ini from {}", backup.string());
    return true;
}

std::string set_extended_physics_text(std::string_view bytes, bool enable) {
    const std::string key_line = std::string(kPhysicsKey) + (enable ? "=1" : "=0");
    const std::string header = "[" + std::string(kPhysicsSection) + "]";
    const std::vector<RawLine> lines = split_raw_lines(bytes);
    const std::string_view line_end = own_line_end(lines);

    std::vector<RawLine> out;
    out.reserve(lines.size() + 4);
    bool inside = false;
    bool section_seen = false;
    bool key_written = false;
    for (const RawLine& line : lines) {
        const std::string text = readable(line.text);
        const std::string_view trimmed = trim_blank(text);
        if (trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']') {
            // The key missing from the section that ends here goes in as its last line.
            if (inside && !key_written) {
                out.push_back({key_line, line_end});
                key_written = true;
            }
            inside = name_form(trimmed.substr(1, trimmed.size() - 2)) == kPhysicsSection;
            section_seen = section_seen || inside;
            out.push_back(line);
            continue;
        }
        if (inside && name_form(trimmed.substr(0, trimmed.find('='))) == kPhysicsKey) {
            out.push_back({key_line, line.ending});
            key_written = true;
            continue;
        }
        out.push_back(line);
    }

    // A last line without a line end gets one before anything is added behind it.
    const auto close_last_line = [&] {
        if (!out.empty() && out.back().ending.empty()) out.back().ending = line_end;
    };
    if (inside && !key_written) {
        close_last_line();
        out.push_back({key_line, line_end});
    }
    if (!section_seen) {
        if (!out.empty() && !trim_blank(readable(out.back().text)).empty()) {
            close_last_line();
            // An empty line ending in LF right behind a lone CR would read as one CR LF, and the gap
            // would be gone: it then ends as the line before it.
            out.push_back({{}, out.back().ending == "\r" ? std::string_view("\r") : line_end});
        }
        close_last_line();
        out.push_back({header, line_end});
        out.push_back({key_line, line_end});
    }

    std::string result;
    result.reserve(bytes.size() + header.size() + key_line.size() + 8);
    for (const RawLine& line : out) {
        result += line.text;
        result += line.ending;
    }
    return result;
}

ExtendedPhysicsOutcome configure_extended_physics(const fs::path& cfg_dir, bool enable) {
    ExtendedPhysicsOutcome outcome;
    const fs::path folder = cfg_dir / "extension";
    outcome.path = folder / "general.ini";
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        outcome.error = "cannot create " + folder.string() + ": " + ec.message();
        return outcome;
    }
    // Only a file that is really absent counts as empty: one that is there but cannot be read holds
    // the player's settings, which a file holding just our switch must not replace.
    struct stat st {};
    if (::stat(outcome.path.c_str(), &st) == 0) {
        auto read = files::read_regular_file(outcome.path, kMaxIniBytes);
        if (!read.bytes) {
            outcome.error = std::move(read.error);
            return outcome;
        }
        outcome.previous_text = std::move(read.bytes);
    } else if (errno != ENOENT) {
        outcome.error = "cannot inspect " + outcome.path.string() + ": " + system_words(errno);
        return outcome;
    }

    const std::string updated = set_extended_physics_text(outcome.previous_text.value_or(""), enable);
    if (outcome.previous_text && *outcome.previous_text == updated) return outcome;
    if (auto written = files::write_file_atomic(outcome.path, updated); !written) {
        outcome.error = std::move(written.error);
        return outcome;
    }
    outcome.written = true;
    return outcome;
}

std::vector<fs::path> clean_orphaned_cm_backups(const fs::path& ac_path) {
    std::vector<fs::path> restored;
    if (ac_path.empty() || !platform::is_directory(ac_path)) return restored;
    const auto cars = platform::resolve_path(ac_path, {"content", "cars"});
    if (!cars || !platform::is_directory(*cars)) return restored;

    std::error_code ec;
    for (fs::directory_iterator it(*cars, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code kind_error;
        if (!it->is_directory(kind_error)) continue;
        const fs::path car = it->path();
        const platform::FolderListing listing(car);
        const auto* backup_entry = listing.find(kCmBackupFilename);
        if (!platform::is_regular_file(backup_entry)) continue;
        const fs::path backup = backup_entry->path();
        const auto* data_entry = listing.find(kCarDataFilename);
        const fs::path data = data_entry ? data_entry->path() : car / kCarDataFilename;
        if (const int err = files::rename_replacing(backup, data); err != 0) {
            logging::logger()->error("[DIRECT LAUNCHER] Failed to restore orphaned {}: {}", backup.string(),
                                     system_words(err));
            continue;
        }
        files::sync_folder(car);
        restored.push_back(data);
        logging::logger()->warn("[DIRECT LAUNCHER] Restored orphaned Content Manager backup {} -> {}", backup.string(),
                                data.string());
    }
    if (ec)
        logging::logger()->debug("[DIRECT LAUNCHER] Failed to scan cars directory for orphaned backups: {}",
                                 ec.message());
    return restored;
}

}  // namespace quelvar::session
