/*
 * Turns a typed, saved or environment-supplied text into the game's configuration folder. A text
 * is trimmed, expanded and cleaned up before its last name is compared, because that comparison
 * relies on a path without a trailing separator. The two normalize functions judge one given path,
 * while the candidate list gathers existing folders from several bases and
 * find_assetto_corsa_cfg_dir decides between them by the write time of race.ini. Nothing is
 * cached, so environment and disk are read afresh at each call.
 */
#include "services/race_config/cfg_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <system_error>
#include <utility>

#include "core/values.h"

namespace quelvar::race_config {

namespace {

namespace fs = std::filesystem;

std::optional<std::string> env(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (!value) return std::nullopt;
    return std::string(value);
}

std::string home_folder() {
    // An empty HOME counts as unset, so the account database is asked next. With neither source
    // the literal "~" comes back, and paths built on it are relative ones.
    if (auto home = env("HOME"); home && !home->empty()) return *home;
    // pw_dir points into storage that a later getpw call may overwrite, so it is copied into the
    // returned string at once.
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return "~";
}

// "~" and "~/..." from the home folder, "~name/..." from that user's home; an unknown user
// stays as written.
std::string expand_tilde(const std::string& path) {
    if (path.empty() || path.front() != '~') return path;
    const std::size_t slash = path.find_first_of("/\\");
    // For "~user/docs" the slash is at 5, so four characters from position 1 give "user" and the
    // rest is "/docs". For "~/docs" the length is 0 and the user is empty.
    const std::string user = path.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
    const std::string rest = slash == std::string::npos ? std::string() : path.substr(slash);
    if (user.empty()) return home_folder() + rest;
    if (const passwd* entry = ::getpwnam(user.c_str()); entry && entry->pw_dir) return entry->pw_dir + rest;
    return path;
}

bool is_name_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// %NAME%, ${NAME} and $NAME replaced by the variable's value; a variable that is not set stays
// as written. Values are not expanded again.
std::string expand_variables(const std::string& path) {
    std::string out;
    std::size_t at = 0;
    while (at < path.size()) {
        const char c = path[at];
        if (c == '%') {
            const std::size_t close = path.find('%', at + 1);
            if (close != std::string::npos && close > at + 1) {
                const std::string name = path.substr(at + 1, close - at - 1);
                // An unset name is put back with both its marks and passed over whole, so its
                // closing "%" cannot open another name: with A unset, "%A%B%" comes out unchanged
                // even when B is set.
                const auto value = env(name);
                out += value ? *value : "%" + name + "%";
                at = close + 1;
                continue;
            }
        } else if (c == '$' && at + 1 < path.size() && path[at + 1] == '{') {
            const std::size_t close = path.find('}', at + 2);
            if (close != std::string::npos && close > at + 2) {
                const std::string name = path.substr(at + 2, close - at - 2);
                const auto value = env(name);
                out += value ? *value : "${" + name + "}";
                at = close + 1;
                continue;
            }
        } else if (c == '$') {
            std::size_t end = at + 1;
            while (end < path.size() && is_name_char(path[end])) ++end;
            if (end > at + 1) {
                const std::string name = path.substr(at + 1, end - at - 1);
                const auto value = env(name);
                out += value ? *value : "$" + name;
                at = end;
                continue;
            }
        }
        out += c;
        ++at;
    }
    return out;
}

// Lexical only: "/" separators (a folder saved with backslashes reads the same), no empty or
// "." segments, ".." taking the segment before it, no trailing separator. Neither made absolute
// nor checked against the disk.
fs::path normalise(std::string path) {
    // The swap comes first because a backslash is an ordinary character in a POSIX path. "a\.\b\"
    // becomes "a/./b/", then "a/b/", and the loop leaves "a/b"; a lone "/" is kept.
    std::replace(path.begin(), path.end(), '\\', '/');
    std::string text = fs::path(path).lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

// Tilde, variables, then the lexical form; nothing for a blank text.
std::optional<fs::path> expand(std::string_view text) {
    const std::string trimmed = values::trim(text);
    if (trimmed.empty()) return std::nullopt;
    // Tilde first, so only a "~" that starts the text itself counts; one brought in by a
    // variable's value stays as written. Normalising last also cleans the separators those values
    // contribute.
    return normalise(expand_variables(expand_tilde(trimmed)));
}

// Empty when the path ends in a separator, so callers pass normalised paths or parents of them.
std::string own_name(const fs::path& path) { return values::to_lower(path.filename().string()); }

bool is_folder(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool path_exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

bool same_name(const fs::path& path, std::string_view lower_name) { return own_name(path) == lower_name; }

// The documents folder of the game's Proton prefix in the Steam library that holds the game.
std::optional<fs::path> proton_documents(const fs::path& game_folder) {
    if (game_folder.empty()) return std::nullopt;
    // With "/games/steamapps/common/assettocorsa" the two parents are "common" and "steamapps",
    // and the prefix is sought under "/games/steamapps/compatdata". Parent names are compared
    // without regard to case, while the names appended below are used exactly as spelled.
    const fs::path game = normalise(game_folder.string());
    const fs::path common = game.parent_path();
    const fs::path steamapps = common.parent_path();
    if (game.filename().empty() || !same_name(common, "common") || !same_name(steamapps, "steamapps"))
        return std::nullopt;
    fs::path documents = steamapps / "compatdata" / "244210" / "pfx" / "drive_c" / "users" / "steamuser" / "Documents";
    if (!is_folder(documents)) return std::nullopt;
    return documents;
}

}  // namespace

std::optional<fs::path> get_documents_folder() {
    auto documents = env("XDG_DOCUMENTS_DIR");
    if (!documents || documents->empty()) return std::nullopt;
    return fs::path(*documents);
}

std::optional<fs::path> normalize_assetto_corsa_cfg_dir(const std::string& path) {
    const auto folder = expand(path);
    if (!folder || !is_folder(*folder)) return std::nullopt;
    const std::string name = own_name(*folder);
    // The last name decides how much is appended: "/d/cfg" is used itself, "/d/Assetto Corsa"
    // gains "cfg", and another folder such as "/d" gains both. A folder named cfg is taken
    // whatever its parent is called; race.ini below is the deciding test.
    fs::path candidate = name == "cfg"              ? *folder
                         : name == "assetto corsa" ? *folder / "cfg"
                                                   : *folder / "Assetto Corsa" / "cfg";
    if (!path_exists(candidate / "race.ini")) return std::nullopt;
    return candidate;
}

std::optional<fs::path> normalize_manual_assetto_corsa_dir(const std::string& selected_path) {
    const auto folder = expand(selected_path);
    // Stricter than the function above: a documents folder, or the cfg folder itself, is refused
    // even if it would lead to a race.ini. The folder needs no check of its own, since race.ini
    // cannot exist under a missing one.
    if (!folder || own_name(*folder) != "assetto corsa") return std::nullopt;
    fs::path cfg = *folder / "cfg";
    if (!path_exists(cfg / "race.ini")) return std::nullopt;
    return cfg;
}

std::vector<fs::path> get_assetto_corsa_cfg_candidates(const std::optional<std::string>& saved_cfg_dir,
                                                       const fs::path& game_folder) {
    const std::string home = expand_tilde("~");
    std::vector<std::optional<std::string>> bases;
    bases.push_back(saved_cfg_dir);
    const auto documents = get_documents_folder();
    bases.push_back(documents ? std::optional<std::string>(documents->string()) : std::nullopt);
    for (const char* name : {"OneDrive", "OneDriveConsumer", "OneDriveCommercial"}) {
        if (auto value = env(name); value && !value->empty()) bases.push_back((fs::path(*value) / "Documents").string());
    }
    bases.push_back((fs::path(home) / "OneDrive" / "Documents").string());
    bases.push_back((fs::path(home) / "Documents").string());
    if (const auto proton = proton_documents(game_folder)) bases.push_back(proton->string());

    std::vector<fs::path> candidates;
    for (const auto& base_text : bases) {
        if (!base_text) continue;
        const auto base = expand(*base_text);
        if (!base) continue;
        std::vector<fs::path> possible;
        const std::string name = own_name(*base);
        if (name == "cfg") {
            possible = {*base};
        } else if (name == "assetto corsa") {
            // The folder itself is listed as well as its cfg; find_assetto_corsa_cfg_dir later
            // drops whichever has no race.ini.
            possible = {*base / "cfg", *base};
        } else {
            possible = {*base / "Assetto Corsa" / "cfg"};
        }
        for (auto& folder : possible) {
            if (!is_folder(folder)) continue;
            // The same text only: one folder reached through two spellings is listed twice.
            const auto listed = std::find_if(candidates.begin(), candidates.end(),
                                             [&](const fs::path& known) { return known.string() == folder.string(); });
            if (listed != candidates.end()) continue;
            candidates.push_back(std::move(folder));
        }
    }
    return candidates;
}

std::optional<fs::path> find_assetto_corsa_cfg_dir(const std::optional<std::string>& saved_cfg_dir,
                                                   const fs::path& game_folder) {
    std::vector<std::pair<fs::file_time_type, fs::path>> dated;
    for (auto& candidate : get_assetto_corsa_cfg_candidates(saved_cfg_dir, game_folder)) {
        const fs::path race_ini = candidate / "race.ini";
        std::error_code ec;
        if (!fs::is_regular_file(race_ini, ec)) continue;
        const auto written = fs::last_write_time(race_ini, ec);
        // race.ini may vanish between the two calls; the candidate is then left out rather than
        // compared on a meaningless time.
        if (ec) continue;
        dated.emplace_back(written, std::move(candidate));
    }
    if (dated.empty()) return std::nullopt;
    // Because equal times are settled by path, the list order has no say here: a saved folder
    // loses to another candidate whose race.ini is newer.
    const auto newest = std::max_element(dated.begin(), dated.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first < b.first;
        return a.second.string() < b.second.string();
    });
    return newest->second;
}

}  // namespace quelvar::race_config
