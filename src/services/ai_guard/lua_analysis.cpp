#include "services/ai_guard/lua_analysis.h"

#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <system_error>
#include <unordered_set>
#include <utility>

#include "core/atomic_file.h"
#include "core/values.h"
#include "platform/game_fs.h"

namespace quelvar::ai_guard {

namespace fs = std::filesystem;

namespace {

// The overlay's own folder under apps/lua. Only that folder is exempt: a mod that merely begins
// with the same letters is someone else's and is judged like any other.
constexpr std::string_view OWN_FOLDER = "quelvar";

constexpr std::array<std::string_view, 7> LEVEL_1_APIS = {
    "physics.disableCarCollisions", "physics.preventAIFromRetiring", "physics.setAICarPosition",
    "physics.setAIPitStopRequest",  "physics.setCarCollisions",      "physics.setCarVelocity",
    "physics.teleportCarTo",
};
constexpr std::array<std::string_view, 14> LEVEL_2_APIS = {
    "physics.setAIAeroHint",          "physics.setAIAggression",    "physics.setAIBrakeHint",
    "physics.setAICaution",           "physics.setAILevel",         "physics.setAILookaheadBase",
    "physics.setAILookaheadGasBrake", "physics.setAISpline",        "physics.setAISplineOffset",
    "physics.setAIStopCounter",       "physics.setAIThrottleLimit", "physics.setAITopSpeed",
    "physics.setAITyresHint",         "physics.setExtraAIGrip",
};

constexpr std::array<std::string_view, 4> SESSION_GUARD_PATTERNS = {
    R"(\bsim\.raceSessionType\b)",
    R"(\bsim\.isRaceSession\b)",
    R"(\bac\.SessionType\.TrackDay\b)",
    R"(\bac\.SessionType\.Practice\b)",
};
constexpr std::string_view DIRECT_NEW_BEHAVIOUR_WRITE =
    R"(\bac\.INIConfig\.cspModule\s*\([^)]*(?:new_behaviour|newbehaviour)[^)]*\)\s*:\s*(?:set|setAndSave)\s*\()";
constexpr std::string_view NEW_BEHAVIOUR_ASSIGNMENT =
    R"((?:local\s+)?([a-zA-Z_]\w*)\s*=\s*ac\.INIConfig\.cspModule\s*\([^)]*(?:new_behaviour|newbehaviour)[^)]*\))";

QString qs(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// \w, \s and \b in the Unicode sense, as Lua identifiers written in any script are still words.
QRegularExpression compile(std::string_view pattern, bool ignore_case = false) {
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
    if (ignore_case) options |= QRegularExpression::CaseInsensitiveOption;
    return QRegularExpression(qs(pattern), options);
}
QRegularExpression compile(const QString& pattern) {
    return QRegularExpression(pattern, QRegularExpression::UseUnicodePropertiesOption);
}

struct NamedPattern {
    std::string name;
    QRegularExpression pattern;
};

const std::vector<NamedPattern>& call_patterns(int level) {
    static const auto build = [](const auto& names, const char* tail) {
        std::vector<NamedPattern> out;
        for (const std::string_view name : names)
            out.push_back({std::string(name), compile(QStringLiteral("\\b") + QRegularExpression::escape(qs(name)) +
                                                      QString::fromLatin1(tail))});
        return out;
    };
    static const std::vector<NamedPattern> level_1 = build(LEVEL_1_APIS, R"(\s*\()");
    static const std::vector<NamedPattern> level_2 = build(LEVEL_2_APIS, R"(\s*\(\s*([^,\)\s]+))");
    return level == 1 ? level_1 : level_2;
}

// Whether the name matched at `position` is being defined ("function physics.setAILevel(...)",
// as the SDK's own stubs inside some apps spell it) rather than called.
bool is_definition(const QString& text, qsizetype position) {
    qsizetype at = position;
    while (at > 0 && text[at - 1].isSpace()) --at;
    static const QString keyword = QStringLiteral("function");
    if (at < keyword.size() || text.mid(at - keyword.size(), keyword.size()) != keyword) return false;
    const qsizetype before = at - keyword.size();
    return at != position &&
           (before == 0 || !(text[before - 1].isLetterOrNumber() || text[before - 1] == QLatin1Char('_')));
}

// CR LF and a lone CR become LF, as a text-mode read gives them.
std::string unify_line_breaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '\r') {
            out.push_back(text[at]);
            continue;
        }
        out.push_back('\n');
        if (at + 1 < text.size() && text[at + 1] == '\n') ++at;
    }
    return out;
}

// The lines as written, split at every line break a text may hold (the control breaks and the
// Unicode ones included); a break at the very end adds no empty line. `text` is valid UTF-8.
std::vector<std::string_view> raw_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    std::size_t at = 0;
    const auto byte = [&](std::size_t k) { return k < text.size() ? static_cast<unsigned char>(text[k]) : 0u; };
    while (at < text.size()) {
        std::size_t length = 0;
        switch (byte(at)) {
            case '\r': length = byte(at + 1) == '\n' ? 2 : 1; break;
            case '\n':
            case 0x0B:
            case 0x0C:
            case 0x1C:
            case 0x1D:
            case 0x1E: length = 1; break;
            case 0xC2: length = byte(at + 1) == 0x85 ? 2 : 0; break;  // U+0085
            case 0xE2: length = byte(at + 1) == 0x80 && (byte(at + 2) == 0xA8 || byte(at + 2) == 0xA9) ? 3 : 0; break;
            default: break;
        }
        if (length == 0) {
            ++at;
            continue;
        }
        lines.push_back(text.substr(start, at - start));
        at += length;
        start = at;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// Where each line feed of a text stands, to turn a match position into a line number.
class LineIndex {
public:
    explicit LineIndex(const QString& text) {
        for (qsizetype k = 0; k < text.size(); ++k)
            if (text[k] == QLatin1Char('\n')) feeds_.push_back(k);
    }
    int line_at(qsizetype position) const {
        return 1 + static_cast<int>(std::lower_bound(feeds_.begin(), feeds_.end(), position) - feeds_.begin());
    }

private:
    std::vector<qsizetype> feeds_;
};

// Visits the files of a folder tree top-down and depth first: a folder's own files, by name in
// code-point order, before its subfolders in the order the folder lists them. Links to folders
// are not followed (a link cycle would never end); a folder that cannot be listed adds nothing.
// `visit(folder, name)` answers true to stop the walk; the answer is whether it stopped.
bool walk_files(const fs::path& folder, const std::function<bool(const fs::path&, const std::string&)>& visit) {
    std::vector<std::string> files;
    std::vector<fs::path> subfolders;
    {
        std::error_code ec;
        fs::directory_iterator it(folder, ec);
        if (ec) return false;
        for (; it != fs::directory_iterator(); it.increment(ec)) {
            if (ec) return false;
            std::error_code type_ec;
            if (it->is_directory(type_ec)) {
                std::error_code link_ec;
                if (!it->is_symlink(link_ec) && !link_ec) subfolders.push_back(it->path());
            } else {
                files.push_back(it->path().filename().string());
            }
        }
        if (ec) return false;
    }
    // Byte order of UTF-8 names is their code-point order.
    std::sort(files.begin(), files.end());
    for (const auto& name : files)
        if (visit(folder, name)) return true;
    for (const auto& subfolder : subfolders)
        if (walk_files(subfolder, visit)) return true;
    return false;
}

bool ends_with_lua(const std::string& name) { return values::to_lower(name).ends_with(".lua"); }

// The folder's own name: trailing separators of either kind dropped, then the last component.
std::string folder_name(std::string_view path) {
    while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.remove_suffix(1);
    const auto cut = path.find_last_of("/\\");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

bool is_conflicting(const ModScanFinding& finding) {
    return finding.level == 1 || finding.level == 3 || (finding.level == 2 && !finding.is_player_only);
}

}  // namespace

const std::map<std::string, std::string, std::less<>>& conflict_apis() {
    static const std::map<std::string, std::string, std::less<>> table = {
        {"physics.preventAIFromRetiring", "Resurrects retired/wrecked AI cars as invisible zombies"},
        {"physics.teleportCarTo", "Teleports cars to pit/spawn sets, corrupting spline position and lap counters"},
        {"physics.setAICarPosition", "Directly overrides AI bot world position"},
        {"physics.setAIPitStopRequest", "Forces or cancels bot pit stops"},
        {"physics.disableCarCollisions",
         "Dynamically disables/enables car collisions, conflicting with yellow flags and retirements"},
        {"physics.setCarCollisions", "Deprecated collision override"},
        {"physics.setCarVelocity", "Directly overrides bot physics velocity"},
        {"physics.setAICaution", "Overrides bot yield caution"},
        {"physics.setAITopSpeed", "Overrides bot speed limits and Anti-PIT speeds"},
        {"physics.setAIThrottleLimit", "Overrides bot acceleration controls"},
        {"physics.setExtraAIGrip", "Overrides bot tire physics and Academy lesson target balance"},
        {"physics.setAILevel", "Alters bot skill level dynamically"},
        {"physics.setAIAggression", "Alters bot aggression level dynamically"},
        {"physics.setAIStopCounter", "Forces bot braking / stop timers"},
        {"physics.setAISplineOffset", "Alters bot lateral spline path"},
        {"physics.setAISpline", "Replaces AI trajectory spline live"},
        {"physics.setAIBrakeHint", "Overrides bot braking distance hints"},
        {"physics.setAIAeroHint", "Overrides bot downforce hints"},
        {"physics.setAITyresHint", "Overrides bot tire grip hints"},
        {"physics.setAILookaheadBase", "Overrides bot lookahead distance base"},
        {"physics.setAILookaheadGasBrake", "Overrides bot longitudinal lookahead base"},
        {std::string(LEVEL_3_API),
         "Rewrites CSP NewBehaviour extension configuration live via Lua script (:set / :setAndSave)"},
    };
    return table;
}

bool is_quelvar_mod(std::string_view name) { return values::to_lower(name) == OWN_FOLDER; }

bool is_valid_lua_mod_dir(const fs::path& dir_path) {
    if (!platform::is_directory(dir_path)) return false;
    if (is_quelvar_mod(folder_name(dir_path.string()))) return false;
    return walk_files(dir_path, [](const fs::path&, const std::string& name) {
        const std::string lower = values::to_lower(name);
        return lower.ends_with(".lua") || lower == "manifest.ini";
    });
}

std::string strip_lua_comments(std::string_view code) {
    // Block comments: "--[", any run of "=", "[", up to the first "]", the same run of "=", "]".
    // Only their line feeds stay, so every later position keeps its line number. An opener
    // without its closer is no block comment (the line pass below takes it to the line's end).
    std::string blocks_out;
    blocks_out.reserve(code.size());
    {
        std::size_t copied = 0;
        std::size_t at = 0;
        // Levels whose closer is absent from some position on are absent from every later one,
        // so each is searched for once: many unclosed openers stay linear.
        std::unordered_set<std::size_t> unclosed_levels;
        while ((at = code.find("--[", at)) != std::string_view::npos) {
            std::size_t after = at + 3;
            while (after < code.size() && code[after] == '=') ++after;
            const std::size_t level = after - (at + 3);
            if (after >= code.size() || code[after] != '[' || unclosed_levels.contains(level)) {
                ++at;
                continue;
            }
            const std::string closer = "]" + std::string(level, '=') + "]";
            const std::size_t close = code.find(closer, after + 1);
            if (close == std::string_view::npos) {
                unclosed_levels.insert(level);
                ++at;
                continue;
            }
            const std::size_t end = close + closer.size();
            blocks_out.append(code.substr(copied, at - copied));
            blocks_out.append(static_cast<std::size_t>(std::count(code.begin() + at, code.begin() + end, '\n')), '\n');
            copied = at = end;
        }
        blocks_out.append(code.substr(copied));
    }
    // Line comments: "--" up to, not including, the next CR or LF.
    std::string out;
    out.reserve(blocks_out.size());
    std::size_t at = 0;
    while (at < blocks_out.size()) {
        const std::size_t dashes = blocks_out.find("--", at);
        if (dashes == std::string::npos) {
            out.append(blocks_out, at);
            break;
        }
        out.append(blocks_out, at, dashes - at);
        const std::size_t line_end = blocks_out.find_first_of("\r\n", dashes + 2);
        at = line_end == std::string::npos ? blocks_out.size() : line_end;
    }
    return out;
}

LuaFileAnalysis analyze_lua_file(const std::string& file_path, const std::optional<std::string>& content) {
    std::string text;
    if (content) {
        text = values::replace_invalid_utf8(*content);
    } else {
        // Any size: a large file is read like a small one, since a call hidden in it counts the same.
        const auto read = files::read_regular_file(file_path, std::numeric_limits<std::uintmax_t>::max());
        if (!read.bytes) return {};
        text = unify_line_breaks(values::replace_invalid_utf8(*read.bytes));
    }
    const std::vector<std::string_view> lines = raw_lines(text);
    const QString stripped = qs(strip_lua_comments(text));
    const LineIndex index(stripped);

    LuaFileAnalysis answer;
    const auto finding = [&](std::string api_name, int level, qsizetype position, bool player_only) {
        const int line_number = index.line_at(position);
        std::string line_content;
        if (line_number >= 1 && static_cast<std::size_t>(line_number) <= lines.size())
            line_content = values::trim(lines[static_cast<std::size_t>(line_number) - 1]);
        answer.findings.push_back(
            {std::move(api_name), level, file_path, line_number, std::move(line_content), player_only});
    };

    static const std::vector<QRegularExpression> guards = [] {
        std::vector<QRegularExpression> out;
        for (const auto pattern : SESSION_GUARD_PATTERNS) out.push_back(compile(pattern));
        return out;
    }();
    answer.has_session_guard = std::any_of(guards.begin(), guards.end(), [&](const QRegularExpression& guard) {
        return guard.match(stripped).hasMatch();
    });

    for (const auto& [name, pattern] : call_patterns(1)) {
        for (auto it = pattern.globalMatch(stripped); it.hasNext();) {
            const qsizetype at = it.next().capturedStart();
            if (!is_definition(stripped, at)) finding(name, 1, at, false);
        }
    }
    for (const auto& [name, pattern] : call_patterns(2)) {
        for (auto it = pattern.globalMatch(stripped); it.hasNext();) {
            const auto match = it.next();
            if (is_definition(stripped, match.capturedStart())) continue;
            const QString argument = match.captured(1);
            finding(name, 2, match.capturedStart(), argument == QLatin1String("0") || argument == QLatin1String("0x0"));
        }
    }

    static const QRegularExpression direct = compile(DIRECT_NEW_BEHAVIOUR_WRITE, true);
    for (auto it = direct.globalMatch(stripped); it.hasNext();)
        finding(std::string(LEVEL_3_API), 3, it.next().capturedStart(), false);

    // A configuration object kept in a variable and written through it later: the variable is
    // matched as written, since Lua names are case-sensitive.
    static const QRegularExpression assignment = compile(NEW_BEHAVIOUR_ASSIGNMENT, true);
    for (auto it = assignment.globalMatch(stripped); it.hasNext();) {
        const auto assigned = it.next();
        const QRegularExpression mutation =
            compile(QStringLiteral("\\b") + QRegularExpression::escape(assigned.captured(1)) +
                    QStringLiteral("\\s*:\\s*(?:set|setAndSave)\\s*\\("));
        for (auto write = mutation.globalMatch(stripped); write.hasNext();) {
            const qsizetype start = write.next().capturedStart();
            if (start > assigned.capturedEnd()) finding(std::string(LEVEL_3_API), 3, start, false);
        }
    }
    return answer;
}

std::string synthesize_conflict_reason(const std::vector<std::string>& matched_apis, bool has_session_guard) {
    const auto& table = conflict_apis();
    std::vector<std::string_view> descriptions;
    for (const auto& name : matched_apis) {
        const auto found = table.find(name);
        if (found == table.end()) continue;
        if (std::find(descriptions.begin(), descriptions.end(), found->second) == descriptions.end())
            descriptions.push_back(found->second);
    }
    std::string reason;
    for (const auto description : descriptions) {
        if (!reason.empty()) reason += "; ";
        reason += description;
    }
    if (reason.empty()) reason = "Third-party AI behavior overrides";
    if (has_session_guard) reason += " (session guard detected: manual review recommended)";
    return reason;
}

ModScanResult scan_mod_directory(const fs::path& mod_dir) {
    ModScanResult result;
    result.mod_dir = mod_dir.string();
    result.mod_name = folder_name(result.mod_dir);
    result.status = "CLEAN";
    if (is_quelvar_mod(result.mod_name)) return result;

    walk_files(mod_dir, [&](const fs::path& folder, const std::string& name) {
        if (!ends_with_lua(name)) return false;
        LuaFileAnalysis file = analyze_lua_file((folder / name).string());
        result.findings.insert(result.findings.end(), std::make_move_iterator(file.findings.begin()),
                               std::make_move_iterator(file.findings.end()));
        result.has_session_guard = result.has_session_guard || file.has_session_guard;
        return false;
    });

    for (const auto& finding : result.findings) {
        if (!is_conflicting(finding)) continue;
        if (std::find(result.matched_apis.begin(), result.matched_apis.end(), finding.api_name) ==
            result.matched_apis.end())
            result.matched_apis.push_back(finding.api_name);
    }
    if (result.matched_apis.empty()) return result;
    result.status = result.has_session_guard ? "POSSIBLE_GUARD" : "CONFLICT";
    result.reason = synthesize_conflict_reason(result.matched_apis, result.has_session_guard);
    return result;
}

}  // namespace quelvar::ai_guard
