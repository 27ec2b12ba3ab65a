// Any bytes as the text of a third-party Lua script: the comment stripper must keep every line
// feed and leave no comment behind, and the analysis must answer findings that point into the
// text, whatever the bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/values.h"
#include "services/ai_guard/lua_analysis.h"

namespace {

namespace ag = quelvar::ai_guard;

std::size_t line_feeds(std::string_view text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    const std::string stripped = ag::strip_lua_comments(bytes);
    if (line_feeds(stripped) != line_feeds(bytes)) __builtin_trap();
    if (stripped.size() > bytes.size()) __builtin_trap();
    // Whatever "--" survives the block pass starts a line comment, so none is left.
    if (stripped.find("--") != std::string::npos) __builtin_trap();
    if (ag::strip_lua_comments(stripped) != stripped) __builtin_trap();

    const auto answer = ag::analyze_lua_file("fuzz.lua", bytes);
    const auto lines = static_cast<int>(line_feeds(bytes)) + 1;
    for (const auto& finding : answer.findings) {
        if (finding.level < 1 || finding.level > 3) __builtin_trap();
        if (finding.is_player_only && finding.level != 2) __builtin_trap();
        if (finding.line_number < 1 || finding.line_number > lines) __builtin_trap();
        if (finding.file_path != "fuzz.lua") __builtin_trap();
        if (!ag::conflict_apis().contains(finding.api_name)) __builtin_trap();
        if (!quelvar::values::is_valid_utf8(finding.line_content)) __builtin_trap();
    }
    return 0;
}
