#pragma once
// Judging one script app of the game's apps/lua folder by the text of its Lua files: comments
// stripped, then searched for the calls that change what the AI drivers do. Nothing is run;
// files are only read; nothing here writes, logs or keeps state.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quelvar::ai_guard {

// One call found in one Lua file.
struct ModScanFinding {
    std::string api_name;  // the call's table name, or "cspModule:NewBehaviour" for level 3
    int level = 0;         // 1 car state, 2 AI tuning, 3 live rewrite of the extension's settings
    std::string file_path;
    int line_number = 0;
    std::string line_content;     // the raw line, trimmed; empty outside the text
    bool is_player_only = false;  // level 2 on car 0 only
    bool operator==(const ModScanFinding&) const = default;
};

// The verdict on one mod folder.
struct ModScanResult {
    std::string mod_name;
    std::string mod_dir;
    std::string status;  // "CLEAN", "CONFLICT" or "POSSIBLE_GUARD"
    std::vector<ModScanFinding> findings;
    bool has_session_guard = false;
    std::vector<std::string> matched_apis;
    std::string reason;
    bool operator==(const ModScanResult&) const = default;
};

inline constexpr std::string_view LEVEL_3_API = "cspModule:NewBehaviour";
// Every call name of the three levels with the description that reasons use.
const std::map<std::string, std::string, std::less<>>& conflict_apis();

// The program's own overlay folder, never judged.
bool is_quelvar_mod(std::string_view name);
// An existing folder, not our own, that holds a .lua file or a manifest.ini at any depth.
bool is_valid_lua_mod_dir(const std::filesystem::path& dir_path);
// The text without Lua comments, every line feed kept so lines keep their numbers.
std::string strip_lua_comments(std::string_view code);

struct LuaFileAnalysis {
    std::vector<ModScanFinding> findings;
    bool has_session_guard = false;
};
// `content` given: analysed as is, no file opened. Otherwise the file is read (a file that
// cannot be read gives nothing).
LuaFileAnalysis analyze_lua_file(const std::string& file_path, const std::optional<std::string>& content = {});
std::string synthesize_conflict_reason(const std::vector<std::string>& matched_apis, bool has_session_guard = false);
ModScanResult scan_mod_directory(const std::filesystem::path& mod_dir);

}  // namespace quelvar::ai_guard
