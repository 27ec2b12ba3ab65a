// Symbolic links planted where the progress writers put their files: a write never lands in the
// file a link points at, and a link to nowhere at a save's path never passes for no save at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fixtures/temp_dir.h"
#include "services/progress/storage.h"

namespace {

namespace fs = std::filesystem;
namespace progress = quelvar::progress;
using nlohmann::ordered_json;
using quelvar::testing::read_file;
using quelvar::testing::TempDir;
using quelvar::testing::write_file;
using Status = progress::ProtectedReadStatus;

// Pairs a way of saving with the way its result reads back, so that one test body can run over all
// the writers. The two must fit together: a protected file goes through the protected reader,
// plain JSON through the plain one.
struct LinkWriter {
    std::string name;
    std::function<quelvar::files::WriteOutcome(const fs::path&, const ordered_json&)> write;
    std::function<std::optional<ordered_json>(const fs::path&)> read;
};

// Any status but ok counts as nothing read, so a tampered or missing file cannot compare equal to
// the saved document.
std::optional<ordered_json> read_linked_protected(const fs::path& path) {
    auto read = progress::read_protected_json(path);
    return read.status == Status::ok ? read.data : std::nullopt;
}

TEST(ProgressStorageLinks, AWriteNeverGoesThroughALinkToAnotherFile) {
    const std::vector<LinkWriter> writers = {
        {"plain JSON", [](const fs::path& p, const ordered_json& d) { return progress::write_json_file(p, d); },
         [](const fs::path& p) { return progress::read_json_file(p).data; }},
        {"protected", [](const fs::path& p, const ordered_json& d) { return progress::write_protected_json(p, d); },
         read_linked_protected},
        {"protected with backup",
         [](const fs::path& p, const ordered_json& d) { return progress::write_protected_json(p, d, true); },
         read_linked_protected},
        {"shadow copy", [](const fs::path& p, const ordered_json& d) { return progress::write_pipeline_shadow(p, d); },
         read_linked_protected},
    };
    // Opening either name for writing would follow the link into the victim, so each writer is
    // tried with the link at both.
    const std::vector<std::string> link_places = {"career.dat.tmp", "career.dat"};
    const std::string victim_bytes = "someone else's file\r\n";
    const ordered_json career = {{"nickname", "Jürgen Øster"}, {"round", 3}};
    for (const LinkWriter& writer : writers) {
        for (const std::string& place : link_places) {
            SCOPED_TRACE(writer.name + ", link at " + place);
            // A fresh folder for each pair of writer and place keeps an earlier link or save out
            // of the next check.
            TempDir dir;
            const fs::path victim = dir / "elsewhere" / "victim.txt";
            write_file(victim, victim_bytes);
            const fs::path file = dir / "career.dat";
            fs::create_symlink(victim, dir / place);

            const auto written = writer.write(file, career);

            EXPECT_TRUE(written.ok) << written.error;
            EXPECT_EQ(read_file(victim), victim_bytes);
            // The save must have taken the place of the link, not just left it alone.
            EXPECT_FALSE(fs::is_symlink(file));
            EXPECT_EQ(writer.read(file), career);
            // symlink_status looks at the name itself, so a leftover link counts as well as a
            // leftover file.
            EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "career.dat.tmp")));
        }
    }
}

TEST(ProgressStorageLinks, ALinkToNowhereAtASaveIsTamperedNotMissing) {
    TempDir dir;
    const fs::path file = dir / "career.dat";
    // The target is never created, so a plain existence check, which follows links, would report
    // that nothing is there.
    fs::create_symlink(dir / "gone.dat", file);
    const ordered_json fresh = {{"fresh", true}};

    // The first read is also handed a fresh document, which must not come back in place of the
    // broken save.
    for (const auto& read : {progress::read_protected_json(file, fresh, true), progress::read_pipeline_shadow(file)}) {
        EXPECT_EQ(read.status, Status::tampered);
        EXPECT_FALSE(read.data.has_value());
    }
    // Only a path with nothing at all there is a career that was never saved.
    EXPECT_EQ(progress::read_protected_json(dir / "never.dat", fresh).status, Status::missing);
}

}  // namespace
