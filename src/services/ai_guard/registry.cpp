/*
 * Keeps the verdicts on script apps on disk and works out which app folders still need judging. A
 * scan merges both registries into one view in memory, hashes and judges the folders that view
 * leaves open, and passes all results to one update, which writes only the user registry. Reading
 * for the view is lenient: bad bytes are replaced and a broken file costs a warning. Reading for
 * the update is strict, because what it reads is written back. The view and the scan compare names
 * without case but the update compares them exactly, so the scan must hand over the registry's own
 * spelling of a known name.
 */
#include "services/ai_guard/registry.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <set>
#include <system_error>
#include <utility>

#include "config/config.h"
#include "core/atomic_file.h"
#include "core/json_file.h"
#include "core/json_parse.h"
#include "core/log/logger.h"
#include "core/values.h"
#include "platform/game_fs.h"
#include "services/ai_guard/guard_log.h"
#include "services/progress/crypto.h"

namespace quelvar::ai_guard {

namespace fs = std::filesystem;

namespace {

constexpr const char* BASE_REGISTRY_FILE = "ai_mod_registry.json";
constexpr const char* USER_REGISTRY_FILE = "user_ai_mod_registry.json";
// Far above any registry or script a person writes; a bigger file is refused rather than read.
constexpr std::uintmax_t MAX_REGISTRY_BYTES = 64ull * 1024 * 1024;
// Applies to each .lua file by itself, not to their sum; a single file above it leaves the whole
// folder without a digest.
constexpr std::uintmax_t MAX_LUA_FILE_BYTES = 64ull * 1024 * 1024;

// The shipped registry tells a conflicting call by its last name alone; the extension's live
// settings rewrite keeps its whole name, which is what tells it apart.
std::string short_api_name(const std::string& name) {
    if (name.starts_with("cspModule")) return name;
    // Only the part after the last dot stays: "a.b.call" gives "call", and a name without a dot
    // comes back whole.
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(dot + 1);
}

// The fault's position must lie inside `bytes`, as it is used as an index without a check.
std::string decode_error_text(std::string_view bytes, const values::Utf8Fault& fault) {
    char byte[8];
    // The cast matters where char is signed: byte 0xff would otherwise widen to a negative int and
    // print as 0xffffffff. With it the text is four characters and the terminator, which fits the
    // buffer.
    std::snprintf(byte, sizeof byte, "0x%02x", static_cast<unsigned char>(bytes[fault.position]));
    return std::string("cannot decode byte ") + byte + " in position " + std::to_string(fault.position) + ": " +
           fault.reason;
}

// Strict refuses a text with invalid UTF-8, Replace substitutes the bad bytes and goes on. The
// update needs Strict, since it writes the document back and a substitution would become
// permanent; the view is never written.
enum class Decoding { Strict, Replace };

// Either the document is set, or it is empty and `error` tells why.
struct DocumentRead {
    std::optional<ordered_json> document;
    std::string error;
};

// A byte-order mark is refused either way: the registry is plain UTF-8, and a mark means some
// editor rewrote it in another form that the program must not guess about.
DocumentRead read_registry(const fs::path& path, Decoding decoding) {
    auto read = files::read_regular_file(path, MAX_REGISTRY_BYTES);
    if (!read.bytes) return {std::nullopt, read.error};
    std::string text = std::move(*read.bytes);
    if (decoding == Decoding::Strict) {
        if (const auto fault = values::find_utf8_fault(text)) return {std::nullopt, decode_error_text(text, *fault)};
    } else {
        text = values::replace_invalid_utf8(text);
    }
    auto parsed = values::parse_json_text_reporting(text, values::Bom::Reject);
    if (!parsed.value) return {std::nullopt, parsed.error};
    return {std::move(parsed.value), {}};
}

// The error_code overload turns a failed status query into false instead of an exception, so a
// folder or a path that cannot be queried counts as no file.
bool names_regular_file(const fs::path& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

// Members ordered by their lower-case names; equal ones keep their order.
ordered_json sorted_by_lower_name(const ordered_json& object) {
    // Holds pointers into `object`, which stays unchanged while the sorted copy is built; callers
    // may therefore assign the result back to the object they passed.
    std::vector<std::pair<std::string, const ordered_json*>> members;
    for (const auto& [name, value] : object.items()) members.emplace_back(name, &value);
    std::vector<std::string> keys;
    keys.reserve(members.size());
    for (const auto& member : members) keys.push_back(values::to_lower(member.first));
    std::vector<std::size_t> order(members.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Sorts indices by keys lowered once beforehand. For "beta", "Alpha", "alpha" the order
    // becomes 1, 2, 0, which gives "Alpha", "alpha", "beta".
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    // ordered_json keeps members in the order of insertion, so inserting them in sorted order is
    // all it takes.
    ordered_json sorted = ordered_json::object();
    for (const auto i : order) sorted[members[i].first] = *members[i].second;
    return sorted;
}

// The same order for the plain list of names as sorted_by_lower_name gives to object members,
// including the stable handling of names that differ only in case.
std::vector<std::string> sorted_names(const std::vector<std::string>& names) {
    std::vector<std::pair<std::string, std::string>> keyed;
    for (const auto& name : names) keyed.emplace_back(values::to_lower(name), name);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> out;
    for (auto& entry : keyed) out.push_back(std::move(entry.second));
    return out;
}

bool same_name_any_case(const std::string& a, const std::string& b) {
    return values::to_lower(a) == values::to_lower(b);
}

void remove_conflicting_any_case(ordered_json& conflicting, const std::string& name) {
    // The names are copied out first: erasing during the loop would invalidate its iterators, as
    // ordered_json stores its members in a vector.
    std::vector<std::string> doomed;
    for (const auto& [key, value] : conflicting.items()) {
        if (same_name_any_case(key, name)) doomed.push_back(key);
    }
    for (const auto& key : doomed) conflicting.erase(key);
}

void remove_safe_any_case(std::vector<std::string>& safe, const std::string& name) {
    std::erase_if(safe, [&](const std::string& entry) { return same_name_any_case(entry, name); });
}

// Compares exactly, unlike the two removals above, so "Foo" and "foo" can both stand in the list.
void add_safe(std::vector<std::string>& safe, const std::string& name) {
    if (std::find(safe.begin(), safe.end(), name) == safe.end()) safe.push_back(name);
}

// One registry file into the view. Throws what it cannot use, after keeping what came before.
void merge_into_view(CombinedRegistry& view, const ordered_json& document, bool is_user) {
    if (!document.is_object()) throw std::runtime_error("the registry is not a JSON object");
    const auto conflicting = document.find("conflicting");
    if (conflicting != document.end()) {
        if (!conflicting->is_object()) throw std::runtime_error("\"conflicting\" is not an object");
        for (const auto& [name, record] : conflicting->items()) {
            // A record replaces an earlier one of the same spelling only; a shipped "Foo" and a
            // user's "foo" stay as two entries.
            view.conflicting[name] = record;
            // A user's verdict overrides a shipped "safe"; within the shipped file "safe" wins below.
            if (is_user) remove_safe_any_case(view.safe, name);
        }
    }
    const auto safe = document.find("safe");
    if (safe != document.end()) {
        if (!safe->is_array()) throw std::runtime_error("\"safe\" is not a list");
        for (const auto& name : *safe) {
            if (!name.is_string()) throw std::runtime_error("\"safe\" holds " + name.dump() + ", which is no name");
            add_safe(view.safe, name.get<std::string>());
            // Runs after the conflicts have been merged, so a name listed under both members of
            // one file ends up safe, and a safe entry of the user file drops a shipped conflict.
            remove_conflicting_any_case(view.conflicting, name.get<std::string>());
        }
    }
    if (!is_user) return;
    const auto digests = document.find(LUA_DIGESTS_KEY);
    // A digest member of the wrong type is passed over without an exception. Its entries then
    // count as having no digest, and the scan leaves them alone.
    if (digests == document.end() || !digests->is_object()) return;
    // Only a digest of an entry the user file itself holds counts: an orphan refers to nothing.
    for (const auto& [name, digest] : digests->items()) {
        if (!digest.is_string()) continue;
        // Looked up in this document by exact spelling, not in the merged view: a digest for "Foo"
        // does not count when the file lists "foo". The tests against end() must come first, as
        // either member may be absent.
        const bool listed =
            (conflicting != document.end() && conflicting->contains(name)) ||
            (safe != document.end() && std::find(safe->begin(), safe->end(), ordered_json(name)) != safe->end());
        if (listed) view.lua_digests[name] = digest.get<std::string>();
    }
}

std::string joined_apis(const std::vector<std::string>& apis) {
    if (apis.empty()) return "none";
    std::string out;
    for (const auto& api : apis) {
        if (!out.empty()) out += ", ";
        out += api;
    }
    return out;
}

// Every status other than "CLEAN" is logged as conflicting, "POSSIBLE_GUARD" included.
void log_classified(const ModScanResult& result) {
    if (result.status == "CLEAN") {
        log_info("[AI SCANNER] Detected new safe Lua mod: " + result.mod_name);
    } else {
        log_info("[AI SCANNER] Detected new conflicting AI mod: " + result.mod_name +
                 " (apis: " + joined_apis(result.matched_apis) + ")");
    }
}

}  // namespace

RegistryPaths default_registry_paths(const config::Config& config) {
    // The user data folder is not created here: the merge makes it when it first writes.
    return {config.get_assets_path(BASE_REGISTRY_FILE), config.USER_DATA_DIR / USER_REGISTRY_FILE};
}

// Reads the file, merges in memory and writes once at the end, so a refusal on the way leaves the
// file alone. Without `force` a name already listed is skipped; this also holds for a name that
// occurs twice in `scan_results`, where the first result wins. With `force` the later one replaces
// it.
RegistryUpdate update_registry_file(const fs::path& registry_path, const std::vector<ModScanResult>& scan_results,
                                    bool force, const LuaDigests& digests) {
    ordered_json document;
    // Only an absent file starts from an empty registry. One that exists but cannot be read or
    // parsed is an error, since starting afresh would overwrite the user's entries.
    if (names_regular_file(registry_path)) {
        auto read = read_registry(registry_path, Decoding::Strict);
        if (!read.document) return {std::nullopt, read.error};
        document = std::move(*read.document);
    } else {
        document = ordered_json::object();
        document["version"] = 1;
        document["last_updated"] = values::local_date_today();
        document["conflicting"] = ordered_json::object();
        document["safe"] = ordered_json::array();
    }
    if (!document.is_object()) return {std::nullopt, "the registry is not a JSON object"};
    // A member that is absent is added, one of the wrong type is refused. Members unknown to this
    // function stay in the document and are written back.
    if (!document.contains("conflicting")) document["conflicting"] = ordered_json::object();
    if (!document["conflicting"].is_object()) return {std::nullopt, "\"conflicting\" is not an object"};
    if (!document.contains("safe")) document["safe"] = ordered_json::array();
    if (!document["safe"].is_array()) return {std::nullopt, "\"safe\" is not a list"};
    std::vector<std::string> safe;
    for (const auto& name : document["safe"]) {
        if (!name.is_string()) return {std::nullopt, "\"safe\" holds " + name.dump() + ", which is no name"};
        add_safe(safe, name.get<std::string>());
    }
    // This refers into `document`, whose members sit in a vector, so adding a member may leave it
    // dangling. Both members needed here exist by now, and the digest member is added only after
    // the last use of this reference.
    ordered_json& conflicting = document["conflicting"];

    MergeCounters counters;
    // An empty value means that the recorded digest must go. The changes wait here until it is
    // certain that the file will be written.
    std::map<std::string, std::optional<std::string>> digest_changes;
    for (const auto& result : scan_results) {
        const std::string& name = result.mod_name;
        if (is_quelvar_mod(name)) continue;
        const bool in_safe = std::find(safe.begin(), safe.end(), name) != safe.end();
        const bool in_conflicting = conflicting.contains(name);
        if ((in_safe || in_conflicting) && !force) continue;
        if (result.status == "CLEAN") {
            if (!in_safe) {
                safe.push_back(name);
                ++counters.added_safe;
            }
            if (in_conflicting) {
                conflicting.erase(name);
                // A forced move from conflicting to safe counts as added_safe and as updated,
                // unless the safe list already held the name.
                ++counters.updated;
            }
        } else {
            ordered_json apis = ordered_json::array();
            for (const auto& api : result.matched_apis) apis.push_back(short_api_name(api));
            ordered_json record = ordered_json::object();
            record["matched_apis"] = std::move(apis);
            record["reason"] = result.reason;
            // Only a name that was already conflicting counts as updated; one that moves over from
            // the safe list counts as added.
            ++(in_conflicting ? counters.updated : counters.added_conflicting);
            conflicting[name] = std::move(record);
            std::erase(safe, name);
        }
        const auto digest = digests.find(name);
        digest_changes[name] = digest == digests.end() ? std::nullopt : std::optional(digest->second);
    }

    // A forced merge must write even with all counters at zero. A changed mod judged "CLEAN" again
    // moves no counter, but its new digest has to be stored, or each later scan would judge it
    // again.
    if (counters == MergeCounters{} && !force) return {counters, {}};

    conflicting = sorted_by_lower_name(conflicting);
    ordered_json safe_json = ordered_json::array();
    for (auto& name : sorted_names(safe)) safe_json.push_back(std::move(name));
    document["safe"] = std::move(safe_json);
    bool has_digest = false;
    for (const auto& [name, digest] : digest_changes) has_digest = has_digest || digest.has_value();
    // The member is created, or a value of another type replaced, only when there is a digest to
    // store; otherwise the file keeps what it had.
    if (has_digest && !(document.contains(LUA_DIGESTS_KEY) && document[LUA_DIGESTS_KEY].is_object()))
        document[LUA_DIGESTS_KEY] = ordered_json::object();
    if (document.contains(LUA_DIGESTS_KEY) && document[LUA_DIGESTS_KEY].is_object()) {
        ordered_json& recorded = document[LUA_DIGESTS_KEY];
        for (const auto& [name, digest] : digest_changes) {
            if (digest) {
                recorded[name] = *digest;
            } else {
                recorded.erase(name);
            }
        }
        recorded = sorted_by_lower_name(recorded);
    }
    document["last_updated"] = values::local_date_today();

    if (registry_path.has_parent_path()) {
        std::error_code ec;
        fs::create_directories(registry_path.parent_path(), ec);
        if (ec) return {std::nullopt, "cannot create " + registry_path.parent_path().string() + ": " + ec.message()};
    }
    if (auto written =
            files::write_json_atomic(registry_path, document, 2, MAX_REGISTRY_BYTES, files::SameBytes::rewrite, "\n");
        !written)
        return {std::nullopt, written.error};
    // The counters are handed out only after the write has succeeded.
    return {counters, {}};
}

CombinedRegistry load_combined_registry(const RegistryPaths& paths) {
    CombinedRegistry view;
    const auto merge_file = [&view](const fs::path& path, bool is_user) {
        if (!names_regular_file(path)) return;
        const char* which = is_user ? "user" : "base";
        auto read = read_registry(path, Decoding::Replace);
        if (!read.document) {
            log_warning(std::string("[AI SCANNER] Error reading ") + which + " registry " + path.string() + ": " +
                        read.error);
            return;
        }
        try {
            merge_into_view(view, *read.document, is_user);
        } catch (const std::exception& error) {
            // Entries merged before the exception stay in the view: a file whose "safe" is not a
            // list still contributes its conflicts.
            log_warning(std::string("[AI SCANNER] Error reading ") + which + " registry " + path.string() + ": " +
                        error.what());
        }
    };
    // The shipped file has to go first. Merged second, its safe entries would drop conflicts that
    // the user registry holds.
    merge_file(paths.base_registry_path, false);
    merge_file(paths.user_registry_path, true);
    return view;
}

// A folder without any .lua file still gets a digest, that of an empty text. The text of all files
// is held in memory together until it is hashed.
std::optional<std::string> lua_digest(const fs::path& mod_dir) {
    std::error_code ec;
    std::vector<std::pair<std::string, fs::path>> lua_files;
    const fs::recursive_directory_iterator end;
    for (fs::recursive_directory_iterator it(mod_dir, ec); it != end; it.increment(ec)) {
        if (ec) return std::nullopt;
        std::error_code type_ec;
        if (!it->is_regular_file(type_ec)) continue;
        // Compared in lower case, so "INIT.LUA" is hashed too.
        if (values::to_lower(it->path().extension().string()) != ".lua") continue;
        // Relative and with forward slashes, so the digest depends neither on where the folder
        // lies nor on the platform's separator.
        lua_files.emplace_back(it->path().lexically_relative(mod_dir).generic_string(), it->path());
    }
    // A failed opening or step leaves the iterator at its end and the loop stops, so the error
    // must be tested here too; otherwise a partly listed folder would get a digest.
    if (ec) return std::nullopt;
    // A directory walk has no fixed order; without the sort, unchanged files could give a
    // different digest.
    std::sort(lua_files.begin(), lua_files.end());
    std::string material;
    for (const auto& [relative, path] : lua_files) {
        auto read = files::read_regular_file(path, MAX_LUA_FILE_BYTES);
        if (!read.bytes) return std::nullopt;
        // Each file adds its path, a zero byte, its size, a zero byte and its bytes: "a.lua"
        // holding "x=1" adds "a.lua", 0, "3", 0, "x=1". The size marks where the contents end, so
        // different splits of the same bytes among files cannot run together.
        material += relative;
        material += '\0';
        material += std::to_string(read.bytes->size());
        material += '\0';
        material += *read.bytes;
    }
    const auto digest = progress::sha256(material);
    return progress::to_hex(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
}

std::vector<ModScanResult> scan_unclassified_mods(const fs::path& ac_root, const RegistryPaths& paths) {
    std::error_code ec;
    if (ac_root.empty() || !fs::is_directory(ac_root, ec)) return {};
    const auto lua_dir = platform::resolve_path(ac_root, {"apps", "lua"});
    if (!lua_dir || !fs::is_directory(*lua_dir, ec)) return {};

    const CombinedRegistry view = load_combined_registry(paths);
    std::set<std::string> known;
    for (const auto& [name, record] : view.conflicting.items()) known.insert(values::to_lower(name));
    for (const auto& name : view.safe) known.insert(values::to_lower(name));
    struct Recorded {
        std::string name;  // as the user registry spells it
        std::string digest;
    };
    std::map<std::string, Recorded> recorded;
    // emplace keeps the first of two names that differ only in case; the map is walked in byte
    // order, so "Foo" comes before "foo".
    for (const auto& [name, digest] : view.lua_digests)
        recorded.emplace(values::to_lower(name), Recorded{name, digest});

    std::vector<std::pair<std::string, std::string>> entries;  // lower-case name, name
    fs::directory_iterator it(*lua_dir, ec);
    for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        const auto name = it->path().filename().string();
        entries.emplace_back(values::to_lower(name), name);
    }
    // An error at any point drops the whole listing, so nothing is judged or recorded from part of
    // it.
    if (ec) {
        log_warning("[AI SCANNER] Could not list " + lua_dir->string() + ": " + ec.message());
        return {};
    }
    // Makes the order of the results independent of the order in which the file system lists the
    // folders.
    std::sort(entries.begin(), entries.end());

    std::vector<ModScanResult> results;
    std::vector<ModScanResult> to_record;
    LuaDigests digests;
    bool rescanned = false;
    for (const auto& [lower, name] : entries) {
        if (is_quelvar_mod(name)) continue;
        const fs::path mod_dir = *lua_dir / name;
        if (known.contains(lower)) {
            // Known by name; only a folder the scan itself recorded is looked at again, and only
            // when its Lua text is no longer the text it was judged on.
            const auto was = recorded.find(lower);
            if (was == recorded.end() || !is_valid_lua_mod_dir(mod_dir)) continue;
            const auto now = lua_digest(mod_dir);
            // A folder that cannot be hashed now keeps its recorded verdict.
            if (!now || *now == was->second.digest) continue;
            log_info("[AI SCANNER] Lua mod changed since it was classified, scanning it again: " + name);
            ModScanResult result = scan_mod_directory(mod_dir);
            log_classified(result);
            // Copied before the name is changed: with "Foo" in the registry and "foo" from the
            // scan, the caller sees "foo" while the update replaces "Foo".
            results.push_back(result);
            // Recorded under the registry's spelling, so that the old entry is replaced, not joined.
            result.mod_name = was->second.name;
            digests[result.mod_name] = *now;
            to_record.push_back(std::move(result));
            rescanned = true;
            continue;
        }
        if (!is_valid_lua_mod_dir(mod_dir)) continue;
        // Hashed before it is judged. If a file changes in between, the stored digest belongs to
        // the older text, so the next scan sees a difference and judges the folder again.
        const auto digest = lua_digest(mod_dir);
        ModScanResult result = scan_mod_directory(mod_dir);
        log_classified(result);
        // Without a digest the mod is still judged and recorded, but later scans then skip it as
        // known by name, whatever its files become.
        if (digest) digests[result.mod_name] = *digest;
        results.push_back(result);
        to_record.push_back(std::move(result));
    }

    if (!to_record.empty()) {
        // A changed mod is already classified: only a forced merge replaces its entry. The other
        // results are names no registry holds, which the force does not affect.
        const auto update = update_registry_file(paths.user_registry_path, to_record, rescanned, digests);
        // A failed write is only logged and the results are still returned. As nothing was
        // recorded, the next scan comes to the same folders again.
        if (!update.counters) {
            log_error("[AI SCANNER] Failed to update user registry " + paths.user_registry_path.string() + ": " +
                      update.error);
        }
    }
    return results;
}

}  // namespace quelvar::ai_guard
