// The application log as a user finds it on disk and on the console.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>
#include <chrono>
#include <functional>
#include <future>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "config/constants.h"
#include "core/log/logger.h"
#include "fixtures/temp_dir.h"

namespace fs = std::filesystem;
using quelvar::testing::read_file;
using quelvar::testing::TempDir;
using quelvar::testing::write_file;
namespace logging = quelvar::logging;

namespace {

// getline drops the newline and adds no empty entry after a final one, so "a\nb\n" gives two lines
// and an empty text gives none. The line counts in the tests rely on this.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class LoggerTest : public ::testing::Test {
protected:
    // The logging set-up is shared by the whole process, so each test has to undo its own.
    // TearDown runs before the fixture's members are destroyed, so logging is closed while dir
    // still exists. Some tests have already closed it by then, so a second close must be harmless.
    void TearDown() override { logging::close_logging(); }
    // The log path is handed over as a callable, which lets one test throw from it. The lambda
    // holds its own copy of the path, so it stays usable after this function returns.
    logging::LogFileTarget target(const fs::path& file) const {
        return {[file] { return file; }, dir / "fallback.log"};
    }
    TempDir dir;
};

// Anchored at both ends: a timestamp, one of five upper-case levels, then quelvar alone or with a
// dotted suffix. A line torn at its front does not match.
const QRegularExpression kLine(
    R"(^\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\] \[(DEBUG|INFO|WARNING|ERROR|CRITICAL)\] \[quelvar(\.[\w.]+)?\]: .*$)");

TEST_F(LoggerTest, LinesCarryUpperCaseLevelsAndFullLoggerNames) {
    const fs::path file = dir / "quelvar.log";
    ::testing::internal::CaptureStdout();
    // Stdout is captured before the set-up, because the set-up itself writes the start line.
    logging::setup_logging(quelvar::config::VERSION, false, target(file));
    logging::get_logger("content")->debug("scan done");
    logging::logger()->warn("slow");
    logging::get_logger("content")->error("broken");
    logging::logger()->critical("crash");
    const std::string console = ::testing::internal::GetCapturedStdout();

    const auto lines = lines_of(read_file(file));
    // The start line plus the four messages; fatal because the lines are indexed below.
    ASSERT_EQ(lines.size(), 5u);
    // The version is spelled out here while the set-up takes the constant, so a version change has
    // to be made in this text too.
    EXPECT_NE(lines[0].find("] [INFO] [quelvar]: Starting Quelvar v0.9.5 (frozen=False)"), std::string::npos);
    EXPECT_NE(lines[1].find("] [DEBUG] [quelvar.content]: scan done"), std::string::npos);
    EXPECT_NE(lines[2].find("] [WARNING] [quelvar]: slow"), std::string::npos);
    EXPECT_NE(lines[3].find("] [ERROR] [quelvar.content]: broken"), std::string::npos);
    EXPECT_NE(lines[4].find("] [CRITICAL] [quelvar]: crash"), std::string::npos);
    for (const auto& line : lines) EXPECT_TRUE(kLine.match(QString::fromStdString(line)).hasMatch()) << line;
    // The console gets the very same lines.
    EXPECT_EQ(lines_of(console), lines);
}

// Compares the returned handles themselves, not just the names, so asking twice for a name must
// give the same logger.
TEST_F(LoggerTest, LoggersAreSharedByName) {
    EXPECT_EQ(logging::get_logger(), logging::logger());
    EXPECT_EQ(logging::get_logger("quelvar"), logging::logger());
    EXPECT_EQ(logging::get_logger("content"), logging::get_logger("content"));
    EXPECT_EQ(logging::get_logger("content")->name(), "quelvar.content");
    // Only the exact name "quelvar" means the root logger. Any other name gets the prefix added,
    // even one that already starts with it.
    EXPECT_EQ(logging::get_logger("quelvar.content")->name(), "quelvar.quelvar.content");
}

// The second set-up argument marks a packaged build. It raises the lowest level for file and
// console alike, so the debug line must be missing from both while info still passes.
TEST_F(LoggerTest, PackagedBuildLeavesDebugLinesOut) {
    const fs::path file = dir / "quelvar.log";
    ::testing::internal::CaptureStdout();
    logging::setup_logging(quelvar::config::VERSION, true, target(file));
    logging::get_logger("early")->debug("hidden");
    logging::get_logger("early")->info("shown");
    const std::string console = ::testing::internal::GetCapturedStdout();
    const std::string text = read_file(file);
    EXPECT_NE(text.find("(frozen=True)"), std::string::npos);
    EXPECT_EQ(text.find("hidden"), std::string::npos);
    EXPECT_EQ(console.find("hidden"), std::string::npos);
    EXPECT_NE(text.find("[INFO] [quelvar.early]: shown"), std::string::npos);
}

TEST_F(LoggerTest, SecondSetUpReplacesOutputsInsteadOfAddingThem) {
    const fs::path file = dir / "quelvar.log";
    ::testing::internal::CaptureStdout();
    logging::setup_logging(quelvar::config::VERSION, false, target(file));
    logging::setup_logging(quelvar::config::VERSION, false, target(file));
    logging::logger()->info("once");
    const std::string console = ::testing::internal::GetCapturedStdout();
    const auto lines = lines_of(read_file(file));
    // Two start lines and one message. Had the second set-up added its outputs to the first, its
    // start line and the message would each appear twice, giving five. The first start line's
    // survival also shows that the file is appended to, not emptied.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("Starting Quelvar"), std::string::npos);
    EXPECT_NE(lines[1].find("Starting Quelvar"), std::string::npos);
    EXPECT_EQ(lines_of(console).size(), 3u);
}

// A version that already begins with v is kept, one without gets it added, and an empty one gets
// none, which leaves two spaces in a row.
TEST_F(LoggerTest, StartLineVersionForms) {
    EXPECT_EQ(logging::start_line("v0.9.5", false), "Starting Quelvar v0.9.5 (frozen=False)");
    EXPECT_EQ(logging::start_line("1.0", true), "Starting Quelvar v1.0 (frozen=True)");
    EXPECT_EQ(logging::start_line("", false), "Starting Quelvar  (frozen=False)");
}

TEST_F(LoggerTest, RotatesBeforeTheWriteThatWouldReachTheLimitAndKeepsThreeBackups) {
    const fs::path file = dir / "quelvar.log";
    // Each message is over half the limit, so every line after the first starts a new file.
    const std::string big(logging::LOG_MAX_BYTES / 2 + 1000, 'x');
    ::testing::internal::CaptureStdout();
    logging::setup_logging(quelvar::config::VERSION, false, target(file));
    for (int i = 1; i <= 6; ++i) logging::logger()->info("line {} {}", i, big);
    ::testing::internal::GetCapturedStdout();

    EXPECT_NE(read_file(file).find("line 6 "), std::string::npos);
    EXPECT_NE(read_file(dir / "quelvar.log.1").find("line 5 "), std::string::npos);
    EXPECT_NE(read_file(dir / "quelvar.log.2").find("line 4 "), std::string::npos);
    EXPECT_NE(read_file(dir / "quelvar.log.3").find("line 3 "), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "quelvar.log.4"));
    for (const char* name : {"quelvar.log", "quelvar.log.1", "quelvar.log.2", "quelvar.log.3"}) {
        // Strictly below the limit, which holds only if the size is checked before the write and
        // not after it.
        EXPECT_LT(fs::file_size(dir / name), logging::LOG_MAX_BYTES) << name;
    }
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path())) ++files;
    // Counts everything in the folder, so a leftover temporary file or an unneeded fallback log
    // would fail here.
    EXPECT_EQ(files, 4u);
}

TEST_F(LoggerTest, FileAtTheLimitRotatesOnTheNextLine) {
    const fs::path file = dir / "quelvar.log";
    // Ten bytes short of the limit, which is less than the start line's timestamp alone, so the
    // first write must rotate. That works only if the size of an existing file is counted from the
    // start.
    const std::string old(logging::LOG_MAX_BYTES - 10, 'o');
    write_file(file, old);
    ::testing::internal::CaptureStdout();
    logging::setup_logging(quelvar::config::VERSION, false, target(file));
    ::testing::internal::GetCapturedStdout();
    // The old content has to move to the backup whole, with nothing of the new run appended.
    EXPECT_EQ(read_file(dir / "quelvar.log.1"), old);
    const auto lines = lines_of(read_file(file));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Starting Quelvar"), std::string::npos);
}

TEST_F(LoggerTest, UnwritableLogFileLeavesTheConsoleAndSaysSo) {
    // A regular file stands where the path needs a folder, so opening the log fails whatever
    // rights the user running the test has.
    write_file(dir / "not_a_folder", "");
    ::testing::internal::CaptureStdout();
    logging::setup_logging(quelvar::config::VERSION, false, target(dir / "not_a_folder/quelvar.log"));
    logging::logger()->info("still here");
    const std::string console = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(console.find("Starting Quelvar"), std::string::npos);
    EXPECT_NE(console.find("[WARNING] [quelvar]: The log file cannot be written"), std::string::npos);
    EXPECT_NE(console.find("still here"), std::string::npos);
    // An empty path means no file is in use. The fallback is not taken here, because the path
    // itself was obtained and only opening it failed.
    EXPECT_TRUE(logging::current_log_file().empty());
}

TEST_F(LoggerTest, LogsFolderThatCannotBeMadeFallsBackToHome) {
    ::testing::internal::CaptureStdout();
    // Here the callable throws before there is any path, and this is the case in which the second
    // member, the fallback file, takes over.
    logging::setup_logging(
        quelvar::config::VERSION, false,
        {[]() -> fs::path { throw fs::filesystem_error("no logs folder", std::error_code()); }, dir / "home.log"});
    ::testing::internal::GetCapturedStdout();
    EXPECT_NE(read_file(dir / "home.log").find("Starting Quelvar"), std::string::npos);
    EXPECT_EQ(logging::current_log_file(), dir / "home.log");
}

TEST_F(LoggerTest, CloseReleasesTheFileAndLaterLinesGoNowhere) {
    const fs::path file = dir / "quelvar.log";
    ::testing::internal::CaptureStdout();
    logging::setup_logging(quelvar::config::VERSION, false, target(file));
    logging::close_logging();
    // Logging after the close must be harmless: the logger still exists but has nowhere to write.
    logging::logger()->info("after close");
    const std::string console = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(read_file(file).find("after close"), std::string::npos);
    EXPECT_EQ(console.find("after close"), std::string::npos);
    EXPECT_TRUE(fs::remove(file));
}

TEST_F(LoggerTest, LinesFromManyThreadsStayWhole) {
    const fs::path file = dir / "quelvar.log";
    ::testing::internal::CaptureStdout();
    logging::setup_logging(quelvar::config::VERSION, false, target(file));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The loop variable is captured by value, since it changes while the threads are still
        // running.
        threads.emplace_back([t] {
            auto log = logging::get_logger("worker" + std::to_string(t));
            // The hundred letters of padding, a different letter for each thread, lengthen the
            // lines and so give writes more chance to overlap.
            for (int i = 0; i < 200; ++i) log->info("message {} of thread {} {}", i, t, std::string(100, 'a' + t));
        });
    }
    // All threads must be done before the capture ends and the file is read, or lines could still
    // be on their way.
    for (auto& thread : threads) thread.join();
    ::testing::internal::GetCapturedStdout();
    const auto lines = lines_of(read_file(file));
    // Four threads with 200 messages each, plus the start line. Lost or merged lines change this
    // count, and the pattern check below finds broken ones.
    ASSERT_EQ(lines.size(), 801u);
    for (const auto& line : lines) ASSERT_TRUE(kLine.match(QString::fromStdString(line)).hasMatch()) << line;
}

// Something else than a regular file planted at the log's path: the start goes on at once,
// logging to the console only, and says why. A FIFO used to hold the start until some
// process opened it for reading.
class HostileLog : public LoggerTest {};

TEST_F(HostileLog, ALogPathThatIsNoRegularFileIsSkippedAtOnce) {
    // Each row holds a label for failure messages, a function that puts the obstacle at the log's
    // path, and the text the console warning must contain.
    struct Row {
        const char* what;
        std::function<void(const fs::path&)> plant;
        const char* reason;
    };
    const std::vector<Row> rows = {
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "not a regular file"},
        {"a link to /dev/null", [](const fs::path& p) { fs::create_symlink("/dev/null", p); }, "not a regular file"},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }, "Is a directory"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The row's offset from the start of the vector numbers its path, planted_0.log to
        // planted_2.log, so the rows do not meet each other's obstacles. This needs row to be a
        // reference into rows, not a copy.
        const fs::path file = dir / (std::string("planted_") + std::to_string(&row - rows.data()) + ".log");
        row.plant(file);
        ::testing::internal::CaptureStdout();
        // Runs on its own thread so that this one can time it. The async policy matters: a
        // deferred task would not start until waited for and would never report ready.
        auto started = std::async(std::launch::async, [&] {
            logging::setup_logging(quelvar::config::VERSION, false, target(file));
            logging::logger()->info("still here");
        });
        const bool finished = started.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        if (!finished) {
            // Free a writer stuck on the FIFO so the test ends with a failure instead of hanging.
            const int reader = ::open(file.c_str(), O_RDONLY | O_NONBLOCK);
            // The reader stays open until the set-up has finished; closing it earlier would leave
            // the writer with a pipe that nobody reads.
            started.wait();
            if (reader >= 0) ::close(reader);
        }
        const std::string console = ::testing::internal::GetCapturedStdout();
        EXPECT_TRUE(finished) << "the set-up waited on what stands at the log's path";
        EXPECT_NE(console.find("[WARNING] [quelvar]: The log file cannot be written"), std::string::npos) << console;
        EXPECT_NE(console.find(row.reason), std::string::npos) << console;
        EXPECT_NE(console.find("still here"), std::string::npos);
        EXPECT_TRUE(logging::current_log_file().empty());
        // TearDown runs once, after the last row, so each row closes logging itself to give the
        // next a fresh start.
        logging::close_logging();
    }
}

}  // namespace
