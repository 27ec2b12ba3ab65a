// What a player's or a mod's folder can hold in place of a file the program reads: a FIFO, a link
// to an endless device, a folder. Every reader refuses each at once with its usual "unreadable"
// outcome. A reader that blocks would hang the test program, so each read runs on a worker the
// test gives up on after a bound no sound read comes near.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QString>

#include "core/atomic_file.h"
#include "core/regular_file.h"
#include "fixtures/temp_dir.h"
#include "platform/game_command.h"
#include "platform/mapped_file.h"
#include "services/results/mod_integrity.h"
#include "services/results/new_results.h"
#include "services/session/crash_monitor.h"
#include "services/whitelist/ai_line.h"
#include "services/whitelist/integrity.h"
#include "ui/profile/profile_images.h"

namespace fs = std::filesystem;
using quelvar::testing::TempDir;

namespace {

constexpr auto kBound = std::chrono::seconds(10);

enum class Planted { Fifo, LinkToZero, Folder };

const char* name_of(Planted planted) {
    switch (planted) {
        case Planted::Fifo: return "a FIFO";
        case Planted::LinkToZero: return "a link to /dev/zero";
        case Planted::Folder: return "a folder";
    }
    return "?";
}

void plant(Planted planted, const fs::path& at) {
    fs::create_directories(at.parent_path());
    switch (planted) {
        case Planted::Fifo: ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); break;
        case Planted::LinkToZero: fs::create_symlink("/dev/zero", at); break;
        case Planted::Folder: fs::create_directory(at); break;
    }
}

struct Finish {
    std::mutex mutex;
    std::condition_variable done_changed;
    bool done = false;
    bool refused = false;
};

// The reader's verdict, or a failed test when it has not returned within the bound. A reader
// stuck on a FIFO is set free by a writer that opens and leaves; one reading an endless device
// cannot be, and the test program ends rather than go on beside it.
bool refused_in_time(const std::function<bool()>& read, const fs::path& planted_at) {
    auto finish = std::make_shared<Finish>();
    std::thread([finish, read] {
        const bool refused = read();
        std::lock_guard lock(finish->mutex);
        finish->refused = refused;
        finish->done = true;
        finish->done_changed.notify_all();
    }).detach();
    std::unique_lock lock(finish->mutex);
    if (finish->done_changed.wait_for(lock, kBound, [&] { return finish->done; })) return finish->refused;
    ADD_FAILURE() << "the read of " << planted_at << " did not return within " << kBound.count() << " s";
    lock.unlock();
    if (const int writer = ::open(planted_at.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC); writer >= 0) ::close(writer);
    lock.lock();
    if (finish->done_changed.wait_for(lock, std::chrono::seconds(5), [&] { return finish->done; })) return false;
    std::fprintf(stderr, "a read of %s is still running: the test program ends here\n", planted_at.c_str());
    std::fflush(stderr);
    std::_Exit(1);
}

// A reader that takes an endless device in whole would eat the machine's memory in the seconds
// before the bound: the address space is capped a little above what the program holds, so it
// fails at once instead. The address sanitizer reserves terabytes and is left without the cap.
class AddressSpaceCap {
public:
    AddressSpaceCap() {
#if !defined(__SANITIZE_ADDRESS__)
        std::ifstream status("/proc/self/status");
        std::string key;
        unsigned long long kib = 0;
        while (status >> key) {
            if (key == "VmSize:" && status >> kib) break;
        }
        if (kib == 0 || ::getrlimit(RLIMIT_AS, &before_) != 0) return;
        rlimit capped = before_;
        capped.rlim_cur = std::min<rlim_t>(before_.rlim_cur, (kib << 10) + (rlim_t(2) << 30));
        active_ = ::setrlimit(RLIMIT_AS, &capped) == 0;
#endif
    }
    ~AddressSpaceCap() {
        if (active_) ::setrlimit(RLIMIT_AS, &before_);
    }
    AddressSpaceCap(const AddressSpaceCap&) = delete;
    AddressSpaceCap& operator=(const AddressSpaceCap&) = delete;

private:
    rlimit before_{};
    bool active_ = false;
};

struct Reader {
    const char* what;
    const char* file;  // where the planted thing goes, inside the test's folder
    std::function<bool(const fs::path& folder, const fs::path& file)> refused;
};

const std::vector<Reader>& readers() {
    namespace results = quelvar::results;
    static const std::vector<Reader> all = {
        {"the overlay's integrity check before a launch", "mods/Quelvar.lua",
         [](const fs::path& folder, const fs::path&) {
             results::ModIntegrityInputs in;
             in.is_frozen_build = true;
             in.mod_dir = folder / "mods";
             // The digest of no bytes: a FIFO or a folder read as empty would pass the check.
             in.mod_reference = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
             const results::ModIntegrity verdict = results::check_mod_integrity(in, {});
             return !verdict.ok && !verdict.missing;
         }},
        {"the content list's digest", "lists/whitelist.csv",
         [](const fs::path&, const fs::path& file) {
             return quelvar::whitelist::calculate_whitelist_hash({file}).empty();
         }},
        {"the whole-file read", "settings.json",
         [](const fs::path&, const fs::path& file) { return !quelvar::files::read_file(file).bytes; }},
        {"the mapped read of a track model", "model.kn5",
         [](const fs::path&, const fs::path& file) {
             return !quelvar::platform::MappedFile::open(file).error().empty();
         }},
        {"the AI line's check", "ai/fast_lane.ai",
         [](const fs::path&, const fs::path& file) {
             quelvar::whitelist::AiLineInput in;
             in.fast_lane_path = file;
             in.length_m = 3000;
             return !quelvar::whitelist::analyze_ai_line(in).passed();
         }},
        {"the results poll", "results.txt",
         [](const fs::path&, const fs::path& file) {
             return !results::get_results_line_count(file, [](const std::string&) {}).has_value();
         }},
        {"the look at the game's program", "acs.exe",
         [](const fs::path& folder, const fs::path& file) {
             // Not seen to be a Windows program, so it would be started as it is.
             const auto command = quelvar::platform::build_game_command(file, folder, {});
             return command.program == file;
         }},
        {"the crash check of the game's log", "logs/log.txt",
         [](const fs::path& folder, const fs::path&) {
             quelvar::session::CrashSessionMonitor monitor;
             monitor.start_monitoring(folder / "logs");
             monitor.set_process_exit_code(0);
             return !monitor.is_crash_detected().crashed;
         }},
        {"a picture", "avatar.png",
         [](const fs::path&, const fs::path& file) {
             return !quelvar::ui::profile::decode_rgba(QString::fromStdString(file.string())).image;
         }},
    };
    return all;
}

TEST(HostileFiles, EachReaderRefusesWhatIsNoRegularFileAtOnce) {
    const AddressSpaceCap cap;
    for (const Reader& reader : readers()) {
        for (const Planted planted : {Planted::Fifo, Planted::LinkToZero, Planted::Folder}) {
            SCOPED_TRACE(std::string(reader.what) + " over " + name_of(planted));
            TempDir dir;
            const fs::path file = dir / reader.file;
            plant(planted, file);
            if (::testing::Test::HasFatalFailure()) return;
            const fs::path folder = dir.path();
            const auto refused = reader.refused;
            EXPECT_TRUE(refused_in_time([=] { return refused(folder, file); }, file));
        }
    }
}

// A link to a real file is followed: a mod folder made of links still reads.
TEST(HostileFiles, ALinkToARegularFileReadsAsTheFile) {
    TempDir dir;
    quelvar::testing::write_file(dir / "real.txt", "text\n");
    fs::create_symlink(dir / "real.txt", dir / "link.txt");
    const quelvar::files::OpenedFile opened = quelvar::files::open_regular_file(dir / "link.txt");
    ASSERT_TRUE(opened) << opened.reason();
    EXPECT_EQ(opened.info.st_size, 5);
    // Blocking again, as every reader expects of a regular file.
    EXPECT_EQ(::fcntl(opened.fd.get(), F_GETFL) & O_NONBLOCK, 0);
    EXPECT_EQ(quelvar::files::read_file(dir / "link.txt").bytes, "text\n");
}

}  // namespace
