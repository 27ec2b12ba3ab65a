// The list of open placeholders cannot drift from the code: every body marked
// "// awaiting <subsystem>: <meanwhile>" under src/app is listed in AWAITING.md under its
// subsystem with the same words, and every listed name still carries its marker.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <QRegularExpression>
#include <QString>

#include "fixtures/temp_dir.h"
#include "fixtures/test_paths.h"

namespace {

namespace fs = std::filesystem;
using quelvar::testing::read_file;

// Names accepted both in markers and as headings of the list. The marker pattern takes lower-case
// letters, underscores and slashes, so a new name with a digit or a hyphen would be reported as
// bad form before this set is asked.
const std::set<std::string> kSubsystems = {"progress",
                                           "content",
                                           "whitelist",
                                           "selection",
                                           "race_config",
                                           "ai_guard",
                                           "environment",
                                           "session",
                                           "rules",
                                           "results",
                                           "profile",
                                           "net",
                                           "modes/knockout",
                                           "modes/high_stakes",
                                           "modes/coop",
                                           "modes/academy",
                                           "modes/achievements",
                                           "competition",
                                           "main_window",
                                           "settings_dialog",
                                           "overlay_setup"};

// One open body, as seen by either side. The defaulted comparison goes through subsystem, name and
// meanwhile in that order, so two entries are the same only when all three agree to the letter.
struct Placeholder {
    std::string subsystem;
    std::string name;  // Class::method
    // The rest of the line after the colon or dash, taken as it stands: a trailing space on one
    // side already makes the two differ.
    std::string meanwhile;
    auto operator<=>(const Placeholder&) const = default;
};

// Uses the list's own dash, so a reported entry reads like the line in AWAITING.md.
std::string shown(const Placeholder& p) { return p.subsystem + " " + p.name + " \u2014 " + p.meanwhile; }

// What one side yields: the entries it could read, and a message for each line it could not.
// scan_source and read_list both return it, which lets drift treat them alike.
struct Findings {
    std::vector<Placeholder> placeholders;
    std::vector<std::string> faults;
};

// Searches anywhere in the line; the patterns here bring their own anchors where the position
// matters.
QRegularExpressionMatch match(const char* pattern, const std::string& line) {
    return QRegularExpression(QString::fromUtf8(pattern)).match(QString::fromStdString(line));
}

// The marked bodies of one source file. A definition starts at the left margin with a
// qualified name; a brace at the left margin ends it.
Findings scan_source(const std::string& file, const std::string& text) {
    Findings found;
    // The latest definition whose body may still be open; empty means that a marker here belongs
    // to no method.
    std::string owner;
    std::istringstream in(text);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        const std::string where = file + ":" + std::to_string(number);
        // An indented brace closes an inner block and leaves the owner in place.
        if (line.starts_with('}')) {
            owner.clear();
        } else if (const auto definition = match(R"(^[A-Za-z_][^;(]*?\b(\w+::~?\w+)\()", line);
                   definition.hasMatch() && !line.ends_with(';')) {
            // For "std::string UIMixin::tr(std::string_view key) const {" the captured owner is
            // UIMixin::tr. A line ending in a semicolon is passed over, since it opens no body.
            owner = definition.captured(1).toStdString();
        }
        // The loose pattern comes first so that a badly written marker is reported and not
        // skipped. "// awaiting the career save: nothing." passes here and fails the strict form
        // below, because its subsystem part has spaces. Prose that quotes a marker later in the
        // line does not match at all.
        if (!match(R"(^\s*// awaiting\b)", line).hasMatch()) continue;
        const auto marker = match(R"(^\s*// awaiting ([a-z_/]+): (\S.*)$)", line);
        if (!marker.hasMatch()) {
            found.faults.push_back(where + ": not in the form \"// awaiting <subsystem>: <meanwhile>\"");
            continue;
        }
        const std::string subsystem = marker.captured(1).toStdString();
        if (!kSubsystems.count(subsystem)) {
            found.faults.push_back(where + ": unknown subsystem \"" + subsystem + "\"");
            continue;
        }
        // Reached only with a known subsystem, so a marker yields at most one message.
        if (owner.empty()) {
            found.faults.push_back(where + ": marker outside a function body");
            continue;
        }
        found.placeholders.push_back({subsystem, owner, marker.captured(2).toStdString()});
    }
    return found;
}

// The list: "## <subsystem>" headings, each followed by "- `Class::name` — <meanwhile>" lines.
Findings read_list(const std::string& text) {
    Findings found;
    // Heading in force for the entries that follow; empty until the first one.
    std::string subsystem;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (const auto heading = match(R"(^## (\S+)\s*$)", line); heading.hasMatch()) {
            subsystem = heading.captured(1).toStdString();
            // An unknown heading still takes effect, so its entries are read as usual and turn up
            // as listed but not marked, instead of each being called malformed.
            if (!kSubsystems.count(subsystem))
                found.faults.push_back("AWAITING.md: unknown subsystem \"" + subsystem + "\"");
            continue;
        }
        // Other text, such as an introduction, is allowed between the entries and has no meaning
        // here.
        if (!line.starts_with("- ")) continue;
        // The separator is the long dash U+2014; a plain hyphen in its place makes the line a
        // fault.
        const auto entry = match(R"(^- `(\w+::~?\w+)` \x{2014} (\S.*)$)", line);
        // A well-formed entry above the first heading is refused too, as it has no subsystem to be
        // compared under.
        if (!entry.hasMatch() || subsystem.empty()) {
            found.faults.push_back("AWAITING.md: not a placeholder line under a subsystem: " + line);
            continue;
        }
        found.placeholders.push_back({subsystem, entry.captured(1).toStdString(), entry.captured(2).toStdString()});
    }
    return found;
}

// Everything that keeps the list and the code apart; empty when they agree.
std::vector<std::string> drift(const Findings& code, const Findings& list) {
    // The order of the messages is part of the result: unreadable lines first, then repeated
    // names, then the differences. The cases below compare whole vectors, so moving a step changes
    // what they expect.
    std::vector<std::string> faults = code.faults;
    faults.insert(faults.end(), list.faults.begin(), list.faults.end());
    // The sorted sets make the differences come out by subsystem and name, whatever order the
    // files were scanned in.
    const std::multiset<Placeholder> marked(code.placeholders.begin(), code.placeholders.end());
    const std::multiset<Placeholder> listed(list.placeholders.begin(), list.placeholders.end());
    std::set<std::string> seen;
    // Repeats are judged by name alone. Two markers in one body with the words a and b, both
    // listed, leave no difference between the sides, and this loop and the next are what report
    // them.
    for (const auto& p : code.placeholders) {
        if (!seen.insert(p.name).second) faults.push_back("marked more than once: " + p.name);
    }
    seen.clear();
    for (const auto& p : list.placeholders) {
        if (!seen.insert(p.name).second) faults.push_back("listed more than once: " + p.name);
    }
    for (const auto& p : marked) {
        if (!listed.count(p)) faults.push_back("marked but not listed: " + shown(p));
    }
    for (const auto& p : listed) {
        if (!marked.count(p)) faults.push_back("listed but not marked: " + shown(p));
    }
    return faults;
}

// One string with a line per message prints better in a failed comparison than a vector, and is
// empty when there is nothing to report.
std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const auto& line : lines) all += line + "\n";
    return all;
}

// --- the check itself, on small sources that show each fault ---------------------------------

struct DriftCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    const char* source;
    const char* list;
    // The exact messages in the order drift gives them.
    std::vector<std::string> faults;
};

// Found by GoogleTest through its argument type; without it a failing case would be printed as raw
// bytes.
void PrintTo(const DriftCase& c, std::ostream* os) { *os << c.name; }

class AppAwaitingCheck : public ::testing::TestWithParam<DriftCase> {};

TEST_P(AppAwaitingCheck, FindsWhatKeepsListAndCodeApart) {
    const auto& c = GetParam();
    // The file name given here is the prefix in the expected messages, such as a.cpp:2 for a
    // marker on the second line of the source.
    EXPECT_EQ(drift(scan_source("a.cpp", c.source), read_list(c.list)), c.faults);
}

// The unmarked second method shows that a definition alone gives no entry.
constexpr const char* kMarked = R"(namespace quelvar::app {

void QuelvarApp::save_tournament() {
    // awaiting progress: nothing; no career save is written
}

std::string UIMixin::tr(std::string_view key) const {
    return std::string(key);
}

}  // namespace quelvar::app
)";
// Opens with a sentence of prose and a blank line, which read_list has to pass over.
constexpr const char* kListed =
    "Each later work item shortens this list.\n\n## progress\n"
    "- `QuelvarApp::save_tournament` \u2014 nothing; no career save is written\n";

// A change of subsystem or words on one side gives two messages, one for each direction, because
// the entries are compared whole.
INSTANTIATE_TEST_SUITE_P(
    App, AppAwaitingCheck,
    ::testing::Values(
        DriftCase{"Agreeing", kMarked, kListed, {}},
        DriftCase{
            "MarkedButNotListed",
            kMarked,
            "## progress\n",
            {"marked but not listed: progress QuelvarApp::save_tournament \u2014 nothing; no career save is written"}},
        DriftCase{
            "ListedButMarkerGone",
            "void QuelvarApp::save_tournament() {\n    write();\n}\n",
            kListed,
            {"listed but not marked: progress QuelvarApp::save_tournament \u2014 nothing; no career save is written"}},
        DriftCase{
            "ListedUnderAnotherSubsystem",
            kMarked,
            "## results\n- `QuelvarApp::save_tournament` \u2014 nothing; no career save is written\n",
            {"marked but not listed: progress QuelvarApp::save_tournament \u2014 nothing; no career save is written",
             "listed but not marked: results QuelvarApp::save_tournament \u2014 nothing; no career save is written"}},
        DriftCase{
            "OtherWords",
            kMarked,
            "## progress\n- `QuelvarApp::save_tournament` \u2014 nothing\n",
            {"marked but not listed: progress QuelvarApp::save_tournament \u2014 nothing; no career save is written",
             "listed but not marked: progress QuelvarApp::save_tournament \u2014 nothing"}},
        DriftCase{"LooseForm",
                  "void QuelvarApp::save_tournament() {\n    // awaiting the career save: nothing.\n}\n",
                  "",
                  {"a.cpp:2: not in the form \"// awaiting <subsystem>: <meanwhile>\""}},
        DriftCase{"UnknownSubsystem",
                  "void QuelvarApp::save_tournament() {\n    // awaiting career: nothing\n}\n",
                  "",
                  {"a.cpp:2: unknown subsystem \"career\""}},
        DriftCase{"OutsideABody",
                  "// awaiting progress: nothing\nstruct Monitor {};\n",
                  "",
                  {"a.cpp:1: marker outside a function body"}},
        DriftCase{"TwiceInOneBody",
                  "void QuelvarApp::save_tournament() {\n    // awaiting progress: a\n    // awaiting progress: b\n}\n",
                  "## progress\n- `QuelvarApp::save_tournament` \u2014 a\n- `QuelvarApp::save_tournament` \u2014 b\n",
                  {"marked more than once: QuelvarApp::save_tournament",
                   "listed more than once: QuelvarApp::save_tournament"}},
        DriftCase{"FieldNamesAndProseAreNoMarkers",
                  "// Placeholders carry \"// awaiting <subsystem>:\" in their bodies.\n"
                  "void QuelvarApp::load() {\n    record[\"awaiting_race_result\"] = false;\n}\n",
                  "",
                  {}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- the program's own sources and list --------------------------------------------------------

TEST(AppAwaitingList, EveryMarkedBodyIsListedAndEveryListedNameIsMarked) {
    const fs::path root = quelvar::test_paths::app_source_dir();
    // Stops here if the list is absent, so that its absence is not taken for an empty list.
    ASSERT_TRUE(fs::is_regular_file(root / "hub" / "AWAITING.md")) << root;
    Findings code;
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const auto ext = entry.path().extension();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        ++files;
        // Paths relative to the root keep the messages short and independent of where the sources
        // lie.
        auto found = scan_source(fs::relative(entry.path(), root).string(), read_file(entry.path()));
        // Entries of all files are gathered before the comparison, so a method marked in two files
        // counts as marked twice.
        code.placeholders.insert(code.placeholders.end(), found.placeholders.begin(), found.placeholders.end());
        code.faults.insert(code.faults.end(), found.faults.begin(), found.faults.end());
    }
    const Findings list = read_list(read_file(root / "hub" / "AWAITING.md"));
    // Guards against a wrong root: with no sources scanned and an empty list, the comparison below
    // would succeed without having checked anything.
    EXPECT_GT(files, 10u);
    // The list may be empty once every placeholder is replaced; that the scan sees a marked
    // body at all is the cases' job above.
    EXPECT_EQ(joined(drift(code, list)), "");
}

}  // namespace
