// The extension's general.ini as a player or another tool may leave it: any bytes, any line ends.
// The switch is set without disturbing anything else: the edit is its own fixed point, setting the
// other value first changes nothing about the result, and a plain file reads back with the switch
// set through the shared INI reader, every line of it still there in order.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/ini.h"
#include "services/session/game_files.h"

namespace {

namespace ini = quelvar::ini;
namespace session = quelvar::session;

// ASCII text without a byte-order mark, broken only at CR and LF: where the shared reader and the
// switch's editor agree on what a line, a header and a key are.
bool is_plain(std::string_view bytes) {
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 || c == '\v' || c == '\f' || c == '\x1c' || c == '\x1d' || c == '\x1e') return false;
    }
    return true;
}

// Whether a plain line names the switch: its text before any "=", trimmed, is the key in any case.
bool names_the_switch(std::string_view text) {
    text = text.substr(0, text.find('='));
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r') || (c >= '\x1c' && c <= '\x1f'); };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper == "EXTENDED_PHYSICS";
}

// The lines the edit may add: the gap before an appended section, the header and the key.
bool may_be_added(const ini::Line& line, std::string_view key_line) {
    return line.text.empty() || line.text == "[PHYSICS_EXPERIMENTS]" || line.text == key_line;
}

// Every line of `before` is in `after`, in order, as it was or set to the key line with its line end
// kept (a last line without one may have gained one); whatever else `after` holds was added.
bool keeps_every_line(std::string_view before, std::string_view after, std::string_view key_line) {
    const std::vector<ini::Line> old_lines = ini::split_lines(before);
    const std::vector<ini::Line> new_lines = ini::split_lines(after);
    std::size_t at = 0;
    for (const ini::Line& line : old_lines) {
        for (;; ++at) {
            if (at == new_lines.size()) return false;
            const ini::Line& candidate = new_lines[at];
            const bool same_end = candidate.ending == line.ending || line.ending.empty();
            const bool set_line = candidate.text == key_line && names_the_switch(line.text);
            if (same_end && (candidate.text == line.text || set_line)) break;
            if (!may_be_added(candidate, key_line)) return false;
        }
        ++at;
    }
    for (; at < new_lines.size(); ++at)
        if (!may_be_added(new_lines[at], key_line)) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const bool enable : {true, false}) {
        const std::string set = session::set_extended_physics_text(bytes, enable);
        if (session::set_extended_physics_text(set, enable) != set) __builtin_trap();
        if (session::set_extended_physics_text(session::set_extended_physics_text(bytes, !enable), enable) != set)
            __builtin_trap();
        if (!is_plain(bytes)) continue;
        const std::string key_line = enable ? "EXTENDED_PHYSICS=1" : "EXTENDED_PHYSICS=0";
        if (ini::find_key_value(set, "PHYSICS_EXPERIMENTS", "EXTENDED_PHYSICS") != (enable ? "1" : "0"))
            __builtin_trap();
        if (!keeps_every_line(bytes, set, key_line)) __builtin_trap();
    }
    return 0;
}
