// Where the program looks for its shipped files and keeps the user's own: every case is a real
// folder tree on disk, since a wrong answer here means a lost save or a missing picture.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "config/config.h"
#include "core/atomic_file_seam.h"
#include "fixtures/config_fixture.h"
#include "fixtures/log_capture.h"
#include "fixtures/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using quelvar::config::Config;
using quelvar::testing::ConfigSandbox;
using quelvar::testing::make_dir;
using quelvar::testing::read_file;
using quelvar::testing::write_file;

// Where a plain sandbox (no XDG variables, no LOCALAPPDATA) keeps the user's data.
fs::path app_data_dir(const ConfigSandbox& sandbox) { return sandbox.home / ".local" / "share" / "Quelvar"; }
// Lies one level below app_data_dir, beside folders such as user_content, cache and logs, which
// belong to the application and not to this folder.
fs::path user_dir(const ConfigSandbox& sandbox) { return app_data_dir(sandbox) / "user"; }

// Pushes the file's modification time a day back, so a rewrite shows even with equal bytes.
fs::file_time_type age_file(const fs::path& path) {
    // A day is far more than the time one case takes, so a later write cannot land on the same
    // timestamp by chance.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
    fs::last_write_time(path, old);
    // Reads the time back instead of returning old, because a file system may store times more
    // coarsely than the clock gives them. The later equality check needs the value as stored.
    return fs::last_write_time(path);
}

// --- content-list modes ---

TEST(FileLocationsModes, TrimmedCaseInsensitiveModes) {
    // The three answers are separate predicates, not one enumeration. In this table default_plus
    // also counts as curated, while custom and curated exclude each other.
    struct Case {
        const char* mode;
        bool custom;
        bool curated;
        bool default_plus;
    };
    // Blanks, tabs and newlines at the ends are dropped and letter case is ignored, but the
    // remaining word has to match whole. So "\tdefault_plus\n" is accepted, while "customized",
    // "defaults" and "default plus" with a space match none of the three. An empty or blank mode
    // also answers no three times.
    const std::vector<Case> cases = {
        {" Custom ", true, false, false},
        {"custom", true, false, false},
        {"", false, false, false},
        {"   ", false, false, false},
        {"DEFAULT_PLUS", false, true, true},
        {"\tdefault_plus\n", false, true, true},
        {"default", false, true, false},
        {" Default ", false, true, false},
        {"plus", false, false, false},
        {"customized", false, false, false},
        {"default plus", false, false, false},
        {"defaults", false, false, false},
    };
    // All three predicates are asked for each spelling, so a mode that starts matching a second
    // predicate by accident is caught as well.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("mode \"") + c.mode + "\"");
        EXPECT_EQ(quelvar::config::is_custom_whitelist(c.mode), c.custom);
        EXPECT_EQ(quelvar::config::is_curated_whitelist(c.mode), c.curated);
        EXPECT_EQ(quelvar::config::is_default_plus_whitelist(c.mode), c.default_plus);
    }
}

// --- which content lists a mode reads ---

TEST(FileLocationsWhitelist, ModeSelectsTheListsToRead) {
    // Both shipped lists exist in this tree, so a missing second path in an answer comes from the
    // mode and not from a missing file. No custom list is written, yet its path must still be
    // returned.
    ConfigSandbox sandbox;
    write_file(sandbox.install / "assets" / "whitelist.csv", "car,track\n");
    write_file(sandbox.install / "assets" / "whitelist_plus.csv", "car,track\n");
    const Config cfg = sandbox.build();
    const fs::path shipped = sandbox.install / "assets" / "whitelist.csv";
    const fs::path plus = sandbox.install / "assets" / "whitelist_plus.csv";
    const fs::path custom = app_data_dir(sandbox) / "user_content" / "custom_whitelist.csv";

    struct Case {
        const char* mode;
        std::vector<fs::path> lists;
    };
    // An empty or unknown mode falls back to the shipped list, although the predicates above do
    // not call such a mode curated. Only default_plus reads two lists, and the shipped one must
    // come first since the vectors are compared in order. Custom mode reads the user's list alone,
    // without mixing in the shipped entries.
    const std::vector<Case> cases = {
        {"default", {shipped}},
        {"", {shipped}},
        {"something_else", {shipped}},
        {"default_plus", {shipped, plus}},
        {" Default_Plus ", {shipped, plus}},
        {"custom", {custom}},
        {" CUSTOM ", {custom}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("mode \"") + c.mode + "\"");
        EXPECT_EQ(cfg.resolve_whitelist_file_paths(c.mode), c.lists);
    }

    // The single-list answer: the user's own list in custom mode, the shipped one otherwise.
    EXPECT_EQ(cfg.resolve_whitelist_file_path("custom"), custom);
    // With default_plus the single answer names only the base list; a caller that wants the
    // additional entries has to use the plural form.
    EXPECT_EQ(cfg.resolve_whitelist_file_path("default_plus"), shipped);
    EXPECT_EQ(cfg.resolve_whitelist_file_path(), shipped);
    // Nothing in this test writes below user_content, so the folder can only exist because
    // resolving the custom path created it. A caller can then write the list without making the
    // folder first.
    EXPECT_TRUE(fs::is_directory(custom.parent_path()));
}

// --- user files that may still sit in the install folder from older versions ---

TEST(FileLocationsResolvers, UserFolderWinsOverLegacyInstallCopy) {
    // Holds the resolving method as a function, so the three user files go through the same
    // situations. A new file of this kind needs one more row here.
    struct Resolver {
        const char* file;
        std::function<fs::path(const Config&)> resolve;
    };
    const std::vector<Resolver> resolvers = {
        {"tournament_progress.qvsave", [](const Config& c) { return c.resolve_progress_file_path(); }},
        {"leaderboard.json", [](const Config& c) { return c.resolve_leaderboard_file_path(); }},
        {"competition_submission_draft.json", [](const Config& c) { return c.resolve_competition_draft_file_path(); }},
    };
    // Both is the case that decides the priority; with only one copy present, a wrong order of
    // lookup could go unnoticed.
    enum class Where { InstallOnly, Both, Neither };
    const std::vector<std::pair<const char*, Where>> situations = {
        {"only in install folder", Where::InstallOnly},
        {"in both folders", Where::Both},
        {"in neither folder", Where::Neither},
    };
    // Three files in three situations make nine runs, each with its own sandbox, so a file left by
    // one run cannot answer for the next.
    for (const auto& r : resolvers) {
        for (const auto& [label, where] : situations) {
            SCOPED_TRACE(std::string(r.file) + ", " + label);
            ConfigSandbox sandbox;
            const fs::path legacy = sandbox.install / r.file;
            const fs::path current = user_dir(sandbox) / r.file;
            // The copies are written before the configuration is built, the way a program start
            // would find them.
            if (where != Where::Neither) write_file(legacy, "legacy");
            if (where == Where::Both) write_file(current, "current");
            const Config cfg = sandbox.build();

            const fs::path resolved = r.resolve(cfg);

            // The install folder's copy is used only while the user folder has none. As soon as
            // both exist the user folder wins, so an old copy cannot hide newer progress. With
            // neither present the answer is the user folder, where a new file should go.
            EXPECT_EQ(resolved, where == Where::InstallOnly ? legacy : current);
            if (where == Where::Neither) {
                // For a file that does not exist yet, resolving prepares the folder but leaves the
                // file itself to whoever writes it. An empty file made here would look like an
                // existing save.
                EXPECT_TRUE(fs::is_directory(user_dir(sandbox)));
                EXPECT_FALSE(fs::exists(current));
            }
        }
    }
}

// --- shipped documents: assets folder first, then the install folder of older layouts ---

TEST(FileLocationsShipped, AssetsCopyThenInstallCopyThenDefault) {
    // These are files shipped with the program, so the order differs from the user files above:
    // the install folder is the fallback here, and the user folder plays no part.
    struct Getter {
        const char* file;
        std::function<fs::path(const Config&)> get;
        bool default_in_assets;  // where the answer points when the file is nowhere
    };
    const std::vector<Getter> getters = {
        {"whitelist.csv", [](const Config& c) { return c.get_whitelist_file_path(); }, true},
        {"whitelist_plus.csv", [](const Config& c) { return c.get_whitelist_plus_file_path(); }, true},
        {"localization.json", [](const Config& c) { return c.get_localization_path(); }, false},
        {"gacha_comments.json", [](const Config& c) { return c.get_gacha_comments_path(); }, false},
    };
    // InstallOnly is the older layout, and Both shows that the assets copy has priority over it.
    enum class Where { Neither, InstallOnly, Both };
    const std::vector<std::pair<const char*, Where>> situations = {
        {"in neither folder", Where::Neither},
        {"only in install folder", Where::InstallOnly},
        {"in both folders", Where::Both},
    };
    for (const auto& g : getters) {
        for (const auto& [label, where] : situations) {
            SCOPED_TRACE(std::string(g.file) + ", " + label);
            ConfigSandbox sandbox;
            const fs::path assets = sandbox.install / "assets" / g.file;
            const fs::path install = sandbox.install / g.file;
            if (where != Where::Neither) write_file(install, "{}");
            if (where == Where::Both) write_file(assets, "{}");
            const Config cfg = sandbox.build();

            // Starts from the assets path, which is right when both copies exist, and also when
            // neither does for the getters that default to assets.
            fs::path expected = assets;
            // With no file anywhere, whitelist.csv resolves to assets/whitelist.csv, but
            // localization.json resolves to the install folder itself. With the file only in the
            // install folder, all four getters return that copy.
            if (where == Where::InstallOnly || (where == Where::Neither && !g.default_in_assets)) expected = install;
            EXPECT_EQ(g.get(cfg), expected);
            if (where == Where::Neither && !g.default_in_assets) {
                // Ties the two methods together: the fallback of these getters must be the same
                // path that get_legacy_app_path builds for the file name.
                EXPECT_EQ(g.get(cfg), cfg.get_legacy_app_path(g.file));
            }
        }
    }
}

// --- lists offered as a starting point for the user's own list ---

TEST(FileLocationsDonors, OnlyExistingListsCustomFirst) {
    // Default passes an empty path and lets the configuration choose its own custom list. The
    // other two name a file outside the application's folders, either absent or present.
    enum class CustomArg { Default, MissingExplicit, ExistingExplicit };
    struct Case {
        const char* name;
        bool write_default_custom;
        bool write_plus;
        CustomArg custom_arg;
        bool include_custom;
        std::vector<std::string> expected;  // labels, resolved below
    };
    // A list is offered only if its file exists, in the order custom, shipped, plus. In the second
    // row the default custom list exists but a different, missing path is passed: the default list
    // must not step in for it, so only shipped and plus remain. In the first row the custom list
    // exists too, and the flag alone keeps it out.
    const std::vector<Case> cases = {
        {"custom left out on request", true, false, CustomArg::Default, false, {"shipped"}},
        {"missing explicit custom path", true, true, CustomArg::MissingExplicit, true, {"shipped", "plus"}},
        {"existing default custom list", true, true, CustomArg::Default, true, {"custom", "shipped", "plus"}},
        {"existing explicit custom list",
         false,
         true,
         CustomArg::ExistingExplicit,
         true,
         {"explicit", "shipped", "plus"}},
        {"no custom list yet", false, false, CustomArg::Default, true, {"shipped"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConfigSandbox sandbox;
        const fs::path shipped = sandbox.install / "assets" / "whitelist.csv";
        const fs::path plus = sandbox.install / "assets" / "whitelist_plus.csv";
        const fs::path custom = app_data_dir(sandbox) / "user_content" / "custom_whitelist.csv";
        // This path lies outside both the install folder and the data folder, so it can be found
        // only through the argument.
        const fs::path explicit_custom = sandbox.root / "elsewhere" / "mine.csv";
        // The shipped list is present in every case, which is why "shipped" appears in every
        // expected result.
        write_file(shipped, "a\n");
        if (c.write_plus) write_file(plus, "b\n");
        if (c.write_default_custom) write_file(custom, "c\n");
        if (c.custom_arg == CustomArg::ExistingExplicit) write_file(explicit_custom, "d\n");
        const Config cfg = sandbox.build();

        // The explicit path is passed for both explicit variants; whether its file was written
        // above is the only difference between them.
        const fs::path arg = c.custom_arg == CustomArg::Default ? fs::path{} : explicit_custom;
        const auto donors = cfg.get_custom_whitelist_donor_paths(arg, c.include_custom);

        std::vector<fs::path> expected;
        // The table can hold labels only, because the real paths depend on a sandbox that is
        // created anew for each case. The order of the labels carries over to the paths.
        for (const auto& label : c.expected) {
            if (label == "shipped") expected.push_back(shipped);
            if (label == "plus") expected.push_back(plus);
            if (label == "custom") expected.push_back(custom);
            if (label == "explicit") expected.push_back(explicit_custom);
        }
        // Comparing whole vectors checks the order and the absence of extra entries together.
        EXPECT_EQ(donors, expected);
    }
}

// --- filling missing top-level settings from the shipped defaults ---

TEST(FileLocationsMergeDefaults, AddsMissingMembersAfterTheUsersOwn) {
    // A temporary folder is enough here, since merging takes both paths as arguments and needs no
    // configuration.
    quelvar::testing::TempDir dir;
    const fs::path target = dir / "settings.json";
    const fs::path defaults = dir / "defaults.json";
    write_file(target, R"({"volume": 5})");
    // The defaults hold a different volume, so overwriting the user's value would show as 1
    // instead of 5. The nested window object is missing from the target and has to be copied
    // whole.
    write_file(defaults, R"({"volume": 1, "language": "en", "window": {"w": 800}})");

    EXPECT_EQ(quelvar::config::merge_missing_json_defaults(target, defaults), target);

    // The text pins the format too: four spaces of indent and no newline at the end. The user's
    // volume stays first, although a sorted object would put language before it. The missing
    // members follow in the order of the defaults.
    EXPECT_EQ(read_file(target),
              "{\n"
              "    \"volume\": 5,\n"
              "    \"language\": \"en\",\n"
              "    \"window\": {\n"
              "        \"w\": 800\n"
              "    }\n"
              "}");
    EXPECT_FALSE(fs::exists(dir / "settings.json.tmp"));
    // Counts the entries left in the folder: the settings and the defaults. A leftover temporary
    // file under some other name would make it three, which the check for one fixed name would
    // miss.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 2);
}

TEST(FileLocationsMergeDefaults, LeavesFileUntouchedWhenNothingToAddOrUnusable) {
    // Covers two kinds of outcome that must look the same from outside: nothing is missing, or one
    // of the files cannot be used. In both the target keeps its bytes and its time, and the call
    // returns the target path.
    struct Case {
        const char* name;
        std::optional<std::string> target;  // nothing: no target file at all
        std::string defaults;
    };
    // Merging looks at top-level members only, so "b":{} counts as present and "c" is not added
    // inside it. A list is no object to add members to, on either side. A target with a byte-order
    // mark stays as it is, even though "b" is missing from it. A missing target is not created
    // from the defaults.
    const std::vector<Case> cases = {
        // Compact on purpose: a needless rewrite would reformat it.
        {"nothing to add", std::string(R"({"b":2,"a":1})"), R"({"a": 9, "b": 9})"},
        {"member holding {} is not filled", std::string(R"({"a":1,"b":{}})"), R"({"a": 1, "b": {"c": 3}})"},
        {"target is a list", std::string(R"([1,2])"), R"({"a": 1})"},
        {"target starts with a BOM", std::string("\xEF\xBB\xBF{\"a\":1}"), R"({"a": 1, "b": 2})"},
        {"target not JSON", std::string("{\"a\":1,"), R"({"b": 2})"},
        {"defaults not JSON", std::string(R"({"a":1})"), "{\"b\": "},
        {"defaults a list", std::string(R"({"a":1})"), R"([{"b": 2}])"},
        {"no target file", std::nullopt, R"({"a": 1})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        quelvar::testing::TempDir dir;
        const fs::path target = dir / "settings.json";
        const fs::path defaults = dir / "defaults.json";
        write_file(defaults, c.defaults);
        // Stays empty when the case has no target file, and is read below only under the same
        // condition.
        std::optional<fs::file_time_type> mtime;
        if (c.target) {
            write_file(target, *c.target);
            // The time is set back after writing, since the write itself would set it to now.
            mtime = age_file(target);
        }

        // The return value does not tell a merge from a refusal: it is the target path either way,
        // even if no such file exists.
        EXPECT_EQ(quelvar::config::merge_missing_json_defaults(target, defaults), target);

        if (c.target) {
            EXPECT_EQ(read_file(target), *c.target);
            // Equal bytes alone would not reveal a rewrite with the same content. The aged time
            // does, because any write would move it forward by about a day.
            EXPECT_EQ(fs::last_write_time(target), *mtime);
        } else {
            EXPECT_FALSE(fs::exists(target));
        }
        EXPECT_FALSE(fs::exists(dir / "settings.json.tmp"));
    }
}

// Adding settings is optional for a start, so a full disk must cost neither the user's file nor
// the start: the old content stays, no temporary file is left behind, and the call returns
// normally with a warning in the log.
TEST(FileLocationsMergeDefaults, AFailedWriteLeavesTheFileWholeAndSaysSo) {
    quelvar::testing::TempDir dir;
    const fs::path target = dir / "settings.json";
    const fs::path defaults = dir / "defaults.json";
    write_file(target, R"({"volume": 5})");
    write_file(defaults, R"({"volume": 1, "language": "en"})");
    // Has to exist before the failing call, since its text is checked afterwards.
    quelvar::testing::LogCapture log;
    {
        // The failure is tied to this object, and the inner block ends it before the second merge
        // below, which needs a working disk.
        const quelvar::files::testing::ScopedWriteFailure full_disk(
            quelvar::files::testing::FailurePlan::disk_full_after(3));
        EXPECT_EQ(quelvar::config::merge_missing_json_defaults(target, defaults), target);
    }
    // The old text must be complete, not cut short after the first bytes of the new one.
    EXPECT_EQ(read_file(target), R"({"volume": 5})");
    EXPECT_FALSE(fs::exists(dir / "settings.json.tmp"));
    // The return value is the same as on success, so this warning is what tells the user about the
    // failure. It has to name the file concerned.
    EXPECT_NE(log.text().find("[warning] The missing settings could not be added to " + target.string()),
              std::string::npos)
        << log.text();
    // The system's own reason has to reach the log, not only the fact that writing failed.
    EXPECT_NE(log.text().find("No space left on device"), std::string::npos) << log.text();

    // The next start adds them.
    EXPECT_EQ(quelvar::config::merge_missing_json_defaults(target, defaults), target);
    // Checks that the failed attempt left nothing behind that blocks a later one: the same call
    // now adds the language.
    EXPECT_NE(read_file(target).find("\"language\": \"en\""), std::string::npos) << read_file(target);
}

// --- the per-user folders ---

TEST(FileLocationsUserFolders, UserDataFolderFollowsEnvironment) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> env;  // "{root}" stands for the sandbox root
        std::string expected;                                  // relative to the sandbox root
    };
    // LOCALAPPDATA comes before XDG_DATA_HOME, and that before the folder under home. A relative
    // XDG_DATA_HOME is ignored, as the XDG rules demand, so "xdg" leads back to home/.local/share
    // and not to a folder below the working directory.
    const std::vector<Case> cases = {
        {"nothing set", {}, "home/.local/share/Quelvar/user"},
        {"absolute XDG_DATA_HOME", {{"XDG_DATA_HOME", "{root}/xdg"}}, "xdg/Quelvar/user"},
        {"relative XDG_DATA_HOME ignored", {{"XDG_DATA_HOME", "xdg"}}, "home/.local/share/Quelvar/user"},
        {"LOCALAPPDATA overrides",
         {{"XDG_DATA_HOME", "{root}/xdg"}, {"LOCALAPPDATA", "{root}/local"}},
         "local/Quelvar/user"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConfigSandbox sandbox;
        // The inputs are a copy of the environment for this one configuration, so changing them
        // does not touch the environment of the test process.
        auto in = sandbox.inputs();
        // Key and value are copies on purpose, since the table is const and the value is rewritten
        // in the next step.
        for (auto [key, value] : c.env) {
            // The 6 is the length of "{root}". "{root}/xdg" keeps "/xdg" and becomes the sandbox
            // root followed by it. The placeholder is recognised only at the start of a value.
            if (value.starts_with("{root}")) value = sandbox.root.path().string() + value.substr(6);
            in.env[key] = value;
        }
        const Config cfg = Config::build(in);
        EXPECT_EQ(cfg.USER_DATA_DIR, sandbox.root / c.expected);
        // The call matters beyond its result: asking for the progress path creates the user folder
        // that the next check looks for.
        EXPECT_EQ(cfg.get_progress_file_path(), sandbox.root / c.expected / "tournament_progress.qvsave");
        EXPECT_TRUE(fs::is_directory(sandbox.root / c.expected));
    }
}

// Each getter creates the folder it answers for when it is called, so callers need not prepare it.
// The checks also mark where that stops: files, and subfolders of the cache, are left to the
// caller.
TEST(FileLocationsUserFolders, GettersCreateOnlyTheirOwnFolder) {
    ConfigSandbox sandbox;
    const Config cfg = sandbox.build();
    const fs::path base = app_data_dir(sandbox);

    EXPECT_EQ(cfg.get_user_content_path(), base / "user_content");
    EXPECT_TRUE(fs::is_directory(base / "user_content"));

    EXPECT_EQ(cfg.get_cache_path(), base / "cache");
    EXPECT_TRUE(fs::is_directory(base / "cache"));

    // The parts are joined in order below the cache folder.
    EXPECT_EQ(cfg.get_cache_path({"youtube_channel_avatars", "x.png"}),
              base / "cache" / "youtube_channel_avatars" / "x.png");
    // Only the cache folder itself is made. Whoever stores the picture has to create the subfolder
    // first.
    EXPECT_FALSE(fs::exists(base / "cache" / "youtube_channel_avatars"));

    const fs::path log = cfg.get_logs_path();
    EXPECT_EQ(log, base / "logs" / "quelvar.log");
    EXPECT_TRUE(fs::is_directory(base / "logs"));
    // The path is only announced here; the log file appears when something opens it for writing.
    EXPECT_FALSE(fs::exists(log));

    // Roaming data lives under .config, apart from the other folders, which share the base under
    // .local/share.
    const fs::path roaming = sandbox.home / ".config" / "Quelvar";
    EXPECT_EQ(cfg.ROAMING_DATA_DIR, roaming);
    EXPECT_EQ(cfg.get_pipeline_state_file_path(), roaming / "pipeline_state.dat");
    EXPECT_TRUE(fs::is_directory(roaming));
}

// If a folder cannot be created because a file has its name, the getter must throw. Returning the
// path would move the error to a later write, where the cause is harder to see.
TEST(FileLocationsUserFolders, FileInPlaceOfFolderThrows) {
    struct Getter {
        // Names the case in the failure output. The folder function says where to put the
        // obstacle, and the call function runs the getter that should stumble over it.
        const char* name;
        std::function<fs::path(const Config&)> folder;
        std::function<void(const Config&)> call;
    };
    const std::vector<Getter> getters = {
        {"user data", [](const Config& c) { return c.USER_DATA_DIR; },
         [](const Config& c) { c.get_user_data_path("x.json"); }},
        {"progress", [](const Config& c) { return c.USER_DATA_DIR; },
         [](const Config& c) { c.resolve_progress_file_path(); }},
        {"user content", [](const Config& c) { return c.USER_CONTENT_DIR; },
         [](const Config& c) { c.get_user_content_path(); }},
        {"managed", [](const Config& c) { return c.MANAGED_DATA_DIR; },
         [](const Config& c) { c.get_managed_data_path("x.csv"); }},
        {"cache", [](const Config& c) { return c.CACHE_DIR; }, [](const Config& c) { c.get_cache_path({"a"}); }},
        {"logs", [](const Config& c) { return c.LOGS_DIR; }, [](const Config& c) { c.get_logs_path(); }},
        {"pipeline state", [](const Config& c) { return c.ROAMING_DATA_DIR; },
         [](const Config& c) { c.get_pipeline_state_file_path(); }},
    };
    for (const auto& g : getters) {
        SCOPED_TRACE(g.name);
        ConfigSandbox sandbox;
        const Config cfg = sandbox.build();
        // The configuration is built first because it supplies the path. This works since building
        // creates none of these folders, so the name is still free for a plain file.
        write_file(g.folder(cfg), "not a folder");
        // The type is part of the contract: a filesystem_error carries the path and the system's
        // error code, which a plain exception would lose.
        EXPECT_THROW(g.call(cfg), fs::filesystem_error);
    }
}

// The starting folder is the first that exists as a real folder, in the order of the test's name,
// with the user data folder as the last resort.
TEST(FileLocationsUserFolders, FileDialogStartsInDownloadsThenDocumentsThenHome) {
    struct Case {
        const char* name;
        bool downloads;
        bool documents;
        bool downloads_is_file;
        bool remove_home;
        const char* expected;  // relative to home; "USER" for the user data folder
    };
    // A file named Downloads does not count, so the choice moves on to Documents. An empty
    // expected value means home itself.
    const std::vector<Case> cases = {
        {"both present", true, true, false, false, "Downloads"},
        {"only Documents", false, true, false, false, "Documents"},
        {"Downloads is a file", false, true, true, false, "Documents"},
        {"neither", false, false, false, false, ""},
        {"home removed", false, false, false, true, "USER"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConfigSandbox sandbox;
        if (c.downloads) make_dir(sandbox.home / "Downloads");
        if (c.documents) make_dir(sandbox.home / "Documents");
        if (c.downloads_is_file) write_file(sandbox.home / "Downloads", "x");
        const Config cfg = sandbox.build();
        // Removed after the build, so the getter has to look at the disk when it is called. A
        // choice fixed at build time would still name home.
        if (c.remove_home) fs::remove_all(sandbox.home);

        const fs::path dir = cfg.get_default_user_file_dialog_dir();

        // Wrapped in a std::string because comparing two const char pointers would compare
        // addresses, not text.
        if (std::string(c.expected) == "USER") {
            EXPECT_EQ(dir, user_dir(sandbox));
            // In a plain sandbox the user data folder lies under home and vanished with it. The
            // dialog getter must not create it again just to have a place to start.
            EXPECT_FALSE(fs::exists(dir));
        } else {
            const std::string expected = c.expected;
            // The empty case is kept apart because joining an empty path adds a trailing
            // separator, and "home/" does not compare equal to "home".
            EXPECT_EQ(dir, expected.empty() ? sandbox.home : sandbox.home / expected);
        }
    }
}

// --- shipped assets ---

TEST(FileLocationsAssets, SoundsPath) {
    ConfigSandbox sandbox;
    const Config cfg = sandbox.build();
    // An empty name has to give the folder without a trailing separator, which a plain join would
    // add and which would make this comparison fail.
    EXPECT_EQ(cfg.get_sounds_path(""), sandbox.install / "sounds");
    EXPECT_EQ(cfg.get_sounds_path(), sandbox.install / "sounds");
    // The test writes no such sound, yet the path is returned: this getter builds a path and does
    // not report whether the file is there.
    EXPECT_EQ(cfg.get_sounds_path("missing.wav"), sandbox.install / "sounds" / "missing.wav");
}

// The lookup trims the id, tries it as a file in the avatars folder, then tries the png, jpg and
// jpeg variants, and turns to avatar_01 when nothing fits. Each row shows one step of that chain.
TEST(FileLocationsAssets, AvatarImageLookup) {
    struct Case {
        const char* name;
        std::vector<std::string> files;  // relative to install/assets
        std::string id;
        std::string expected;  // relative to install/assets/avatars
    };
    // An exact file name wins over other extensions, but "racer.png" still finds racer.jpeg. A
    // folder called racer is no image, so racer.png is taken. With no image at all, "ghost" gives
    // ghost.png, while an id that leaves the folder gives avatar_01.png, so a refused id never
    // appears in the result. The secret.png in assets sits exactly where "../secret" would lead,
    // so following the id would find a real file.
    const std::vector<Case> cases = {
        {"blank id", {"avatars/avatar_01.png", "avatars/racer.png"}, "   ", "avatar_01.png"},
        {"empty id, default only as jpg", {"avatars/avatar_01.jpg"}, "", "avatar_01.jpg"},
        {"id without extension, only jpg", {"avatars/avatar_01.png", "avatars/racer.jpg"}, "racer", "racer.jpg"},
        {"id padded with blanks", {"avatars/avatar_01.png", "avatars/racer.jpg"}, " racer ", "racer.jpg"},
        {"png asked, only jpeg", {"avatars/avatar_01.png", "avatars/racer.jpeg"}, "racer.png", "racer.jpeg"},
        {"exact file name", {"avatars/racer.png", "avatars/racer.jpeg"}, "racer.jpeg", "racer.jpeg"},
        {"folder named like the id", {"avatars/racer/x.png", "avatars/racer.png"}, "racer", "racer.png"},
        {"unknown id, default as jpeg", {"avatars/avatar_01.jpeg"}, "ghost", "avatar_01.jpeg"},
        {"unknown id, default png before jpg",
         {"avatars/avatar_01.jpg", "avatars/avatar_01.png"},
         "ghost",
         "avatar_01.png"},
        {"unknown id, default jpg before jpeg",
         {"avatars/avatar_01.jpeg", "avatars/avatar_01.jpg"},
         "ghost",
         "avatar_01.jpg"},
        {"nothing at all", {}, "ghost", "ghost.png"},
        {"parent escape", {"avatars/avatar_01.png", "secret.png"}, "../secret", "avatar_01.png"},
        {"parent escape, no default image", {"secret.png"}, "../secret", "avatar_01.png"},
        {"backslash escape", {"avatars/avatar_01.png", "secret.png"}, "..\\secret", "avatar_01.png"},
        {"subfolder", {"avatars/avatar_01.png", "avatars/a/b.png"}, "a/b", "avatar_01.png"},
        {"absolute path", {"avatars/avatar_01.png"}, "/etc/passwd", "avatar_01.png"},
        {"parent folder itself", {"avatars/avatar_01.png"}, "..", "avatar_01.png"},
        {"current folder", {"avatars/avatar_01.png"}, ".", "avatar_01.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConfigSandbox sandbox;
        const fs::path assets = sandbox.install / "assets";
        // The content is no real image, which is enough because the lookup is judged by names and
        // file types alone.
        for (const auto& file : c.files) write_file(assets / file, "img");
        const Config cfg = sandbox.build();

        const fs::path found = cfg.get_avatar_asset_path(c.id);

        EXPECT_EQ(found, assets / "avatars" / c.expected);
        // Holds for every row, whatever its expected name: the image must lie directly in the
        // avatars folder. Paths are compared as text, so a result such as avatars/../secret.png
        // would fail too.
        EXPECT_EQ(found.parent_path(), assets / "avatars");
    }
}

// Unlike avatars there is no default picture: an id that is refused gives an empty path, which a
// caller has to check for.
TEST(FileLocationsAssets, InsigniaPathRefusesEscapingIds) {
    ConfigSandbox sandbox;
    const Config cfg = sandbox.build();
    struct Case {
        const char* id;
        fs::path expected;
    };
    // A usable id is trimmed and put in lower case, so " Gold_Star " becomes gold_star.png. No
    // insignia file is written in this test, so the path is returned without the image being
    // there. Separators of both kinds, dot names and blank ids give the empty path.
    const std::vector<Case> cases = {
        {" Gold_Star ", sandbox.install / "assets" / "insignia" / "gold_star.png"},
        {"bronze", sandbox.install / "assets" / "insignia" / "bronze.png"},
        {"../x", {}},
        {"a/b", {}},
        {"a\\b", {}},
        {"..", {}},
        {".", {}},
        {"", {}},
        {"   ", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("id \"") + c.id + "\"");
        EXPECT_EQ(cfg.get_insignia_asset_path(c.id), c.expected);
        // Both getters must follow the same rule, so a change to one has to be made to the other.
        EXPECT_EQ(cfg.get_competition_insignia_asset_path(c.id), c.expected);
    }
}

// The list offered to the user is never empty: when no usable image is found it holds avatar_01
// alone.
TEST(FileLocationsAssets, AvailableAvatarIds) {
    struct Case {
        const char* name;
        std::optional<std::vector<std::string>> files;  // nothing: no avatars folder at all
        std::vector<std::string> expected;
    };
    // Ids are file names without their extension, so avatar_01.jpg and avatar_01.png make one
    // entry. Extensions count in any letter case, which lets b.JPG in, while a.gif stays out.
    // Sorting goes by byte value: "Zed" comes first because capital letters precede small ones.
    const std::vector<Case> cases = {
        {"duplicates, slot and non-images dropped",
         std::vector<std::string>{"avatar_01.jpg", "avatar_01.png", "youtube_icon_slot.png", "notes.txt"},
         {"avatar_01"}},
        {"no folder", std::nullopt, {"avatar_01"}},
        {"no images", std::vector<std::string>{"notes.txt", "readme.md"}, {"avatar_01"}},
        {"only the slot image", std::vector<std::string>{"youtube_icon_slot.png"}, {"avatar_01"}},
        {"capital extensions, byte order",
         std::vector<std::string>{"avatar_02.jpeg", "b.JPG", "avatar_01.png", "Zed.PNG", "a.gif"},
         {"Zed", "avatar_01", "avatar_02", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConfigSandbox sandbox;
        const fs::path avatars = sandbox.install / "assets" / "avatars";
        // No value means the folder itself is absent, which is a different case from a folder that
        // holds no images.
        if (c.files) {
            make_dir(avatars);
            for (const auto& file : *c.files) write_file(avatars / file, "img");
        }
        const Config cfg = sandbox.build();
        EXPECT_EQ(cfg.get_available_avatar_ids(), c.expected);
    }
}

// Two kinds of trouble end in the same default list but differ in the log. If there is no real
// folder, that is an ordinary absence and stays quiet. If the folder exists but cannot be listed,
// the user's pictures are missing for a reason, and one warning must name the folder.
TEST(FileLocationsAssets, AvatarsFolderThatCannotBeReadGivesTheDefault) {
    struct Case {
        const char* name;
        // Puts the obstacle in place of the avatars folder, which does not exist yet when this
        // runs.
        std::function<void(const fs::path& avatars)> spoil;
        bool folder_refused;  // the folder is there but cannot be listed: a warning says so
        bool no_descriptors = false;
        bool root_reads_anyway = false;  // permission bits do not keep root out
    };
    // The lowest free descriptor number as the limit: the next open fails, even for root.
    const auto without_descriptors = [](const std::function<void()>& call) {
        // Keeps the old limits so that exactly these can be put back. The ASSERT macros return
        // from the lambda on failure, which works only because it returns nothing.
        rlimit before{};
        ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
        // The system hands out the lowest unused number, so opening and closing a file reveals it.
        // If 0 to 4 are in use, this gives 5, and a limit of 5 then allows only the numbers up to
        // 4, all of them taken.
        const int lowest_free = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        ASSERT_GE(lowest_free, 0);
        ::close(lowest_free);
        rlimit tight = before;
        // Only the soft limit is lowered. The hard limit stays as it was, so raising the soft one
        // again needs no special rights.
        tight.rlim_cur = static_cast<rlim_t>(lowest_free);
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
        call();
        // Put back right after the call, before any check runs, since the rest of the test and
        // those after it need to open files again.
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &before), 0);
    };
    const std::vector<Case> cases = {
        {"a file where the folder should be", [](const fs::path& avatars) { write_file(avatars, "img"); }, false},
        {"a link to nowhere where the folder should be",
         [](const fs::path& avatars) { fs::create_symlink(avatars.parent_path() / "gone", avatars); }, false},
        {"a folder without permissions",
         [](const fs::path& avatars) {
             // The image is written before the permissions are taken away, as it could not be
             // added afterwards. It is avatar_02 so that a folder that was read after all would
             // show in the result, which expects avatar_01.
             make_dir(avatars);
             write_file(avatars / "avatar_02.png", "img");
             fs::permissions(avatars, fs::perms::none);
         },
         true, false, true},
        {"a folder the process has no descriptor left to open",
         [](const fs::path& avatars) {
             // The folder is in order here, with normal permissions and an image; only the lack of
             // a descriptor keeps it from being listed.
             make_dir(avatars);
             write_file(avatars / "avatar_02.png", "img");
         },
         true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Root would list the folder in spite of its permissions and return avatar_02, so the case
        // proves nothing there.
        if (c.root_reads_anyway && ::geteuid() == 0) continue;
#if defined(__SANITIZE_ADDRESS__)
        // The sanitizers' runtime opens files of its own while it checks a call; with no
        // descriptor left it reports faults that are not there.
        if (c.no_descriptors) continue;
#endif
        ConfigSandbox sandbox;
        const fs::path avatars = sandbox.install / "assets" / "avatars";
        // The parent has to be there before the obstacle, because creating a symbolic link does
        // not create missing folders.
        make_dir(avatars.parent_path());
        c.spoil(avatars);
        const Config cfg = sandbox.build();
        // Starts after the build, so messages from building the configuration do not enter the
        // count.
        quelvar::testing::LogCapture log;
        std::vector<std::string> ids;
        // Stores the result outside, so the same call can run with or without the limit and be
        // judged once descriptors are available again.
        const auto list = [&] { ids = cfg.get_available_avatar_ids(); };
        if (c.no_descriptors) {
            without_descriptors(list);
        } else {
            list();
        }
        std::error_code ec;
        // Gives the owner access back, so the folder can be listed and deleted when the sandbox is
        // cleared. The error_code form keeps a failure here from throwing out of the test.
        if (c.root_reads_anyway) fs::permissions(avatars, fs::perms::owner_all, ec);
        EXPECT_EQ(ids, std::vector<std::string>{"avatar_01"});
        std::size_t warnings = 0;
        for (const auto& line : log.lines()) {
            // Counts only warnings that name the avatars folder, so an unrelated message does not
            // affect the result.
            if (line.level == spdlog::level::warn && line.text.find(avatars.string()) != std::string::npos) ++warnings;
        }
        // Exactly one warning is wanted, so reporting the same refused folder twice fails as well
        // as staying silent.
        EXPECT_EQ(warnings, c.folder_refused ? 1u : 0u) << log.text();
    }
}

}  // namespace
