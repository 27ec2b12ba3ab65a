// Every progress writer under a failing disk: the old file, its backup where there is one, and
// nothing else stay in the folder, and the caller learns why in the system's words.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/atomic_file_seam.h"
#include "fixtures/temp_dir.h"
#include "fixtures/write_failures.h"
#include "services/progress/storage.h"

namespace {

namespace fs = std::filesystem;
namespace progress = quelvar::progress;
using nlohmann::ordered_json;
using quelvar::files::testing::ScopedWriteFailure;
using quelvar::testing::folder_files;
using quelvar::testing::TempDir;
using quelvar::testing::write_failure_points;
using Status = progress::ProtectedReadStatus;

// The writer's failure in its own words; empty when it wrote.
std::string error_of(const quelvar::files::WriteOutcome& written) { return written ? std::string() : written.error; }

struct FailingWriter {
    std::string name;
    std::function<std::string(const fs::path&, const ordered_json&)> write;
    // How the writer's file reads back; nothing for a writer without a reader of its own.
    std::function<std::optional<ordered_json>(const fs::path&)> read;
};

std::optional<ordered_json> read_protected_copy(const fs::path& path) {
    const auto read = progress::read_protected_json(path);
    if (read.status != Status::ok) return std::nullopt;
    return read.data;
}

const std::vector<FailingWriter>& writers() {
    static const std::vector<FailingWriter> all = {
        {"plain JSON",
         [](const fs::path& p, const ordered_json& d) { return error_of(progress::write_json_file(p, d)); },
         [](const fs::path& p) { return progress::read_json_file(p).data; }},
        {"protected",
         [](const fs::path& p, const ordered_json& d) { return error_of(progress::write_protected_json(p, d, false)); },
         read_protected_copy},
        {"protected with backup",
         [](const fs::path& p, const ordered_json& d) { return error_of(progress::write_protected_json(p, d, true)); },
         read_protected_copy},
    };
    return all;
}

ordered_json document(int generation) {
    return ordered_json{{"nickname", "Jürgen Øster"}, {"generation", generation}, {"track", "鈴鹿"}};
}

TEST(ProgressStorageWriteFailures, AFailedWriteLeavesTheOldFilesWholeAndNoTemporaryFile) {
    for (const FailingWriter& writer : writers()) {
        TempDir dir;
        const fs::path file = dir / "career.dat";
        // Two saves before: the backed-up writer then holds a backup of the first as well.
        ASSERT_EQ(writer.write(file, document(1)), "");
        ASSERT_EQ(writer.write(file, document(2)), "");
        const auto before = folder_files(dir.path());
        ASSERT_EQ(before.count("career.dat.bak"), writer.name == "protected with backup" ? 1u : 0u) << writer.name;

        for (const auto& point : write_failure_points(file)) {
            SCOPED_TRACE(writer.name + ", failing at: " + point.where);
            std::string error;
            {
                ScopedWriteFailure failing(point.plan);
                error = writer.write(file, document(3));
            }
            EXPECT_NE(error.find(point.words), std::string::npos) << "error: '" << error << "'";
            EXPECT_EQ(folder_files(dir.path()), before);
            EXPECT_EQ(writer.read(file), document(2));
            if (before.count("career.dat.bak")) {
                EXPECT_EQ(read_protected_copy(dir / "career.dat.bak"), document(1));
            }
        }
    }
}

}  // namespace
