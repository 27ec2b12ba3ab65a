// New lines of the overlay's results file: the watermark, the raw reader and the four checks
// a line passes before anything acts on it.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fixtures/bytes_read.h"
#include "fixtures/temp_dir.h"
#include "fixtures/test_paths.h"
#include "services/progress/crypto.h"
#include "services/progress/result_signature.h"
#include "services/results/new_results.h"

namespace progress = quelvar::progress;
namespace results = quelvar::results;

using quelvar::testing::bytes_read_by_process;
using quelvar::testing::read_file;
using quelvar::testing::TempDir;
using quelvar::testing::write_file;

namespace test_new_results {

const std::string kSep(progress::RESULT_SIG_SEP);

std::string payload(const std::string& key, const std::string& player = "Jürgen") {
    return "[2024-05-01 18:22:10] FINISHED | Cars: 12 | Pos: 3 | Gap: 1.25s | Time: 120.5 | Restarts: 0 | "
           "Track: Spa | Car: Abarth 500 | Max damage: 4.5% | Max body damage: 2% | Session key: " +
           key + " | Session mode: tournament | Lesson:  | " + player + " | Stage 3/5";
}

std::string signed_line(const std::string& message, const std::string& end = "\n") {
    return message + kSep + progress::compute_result_signature(message) + end;
}

struct ResultLog {
    std::vector<std::string> lines;
    results::LogLine sink() {
        return [this](const std::string& line) { lines.push_back(line); };
    }
};

TEST(ResultsWatermark, CountAndRawReaderAgreeOnLineEnds) {
    struct Case {
        std::string name;
        std::string bytes;
        std::vector<std::string> raw;  // with a watermark of 0
    };
    const std::vector<Case> cases = {
        {"LF", "a\nb\nc\n", {"a", "b", "c"}},
        {"CR LF keeps the CR on its line", "a\r\nb\r\n", {"a\r", "b\r"}},
        {"lone CR is no line end", "a\rb\nc\n", {"a\rb", "c"}},
        {"unterminated tail left for later", "a\nb\npartial", {"a", "b"}},
        {"only an unterminated line", "partial", {}},
        {"CR at the very end is not a line end", "a\nb\r", {"a"}},
        {"empty lines count", "\n\na\n", {"", "", "a"}},
        {"empty file", "", {}},
        {"bytes that are not UTF-8", "\xff\xfe\n\xC3\x28\n", {"\xff\xfe", "\xC3\x28"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto file = dir / "results.txt";
        write_file(file, c.bytes);
        ResultLog log;
        EXPECT_EQ(results::get_results_line_count(file, log.sink()), static_cast<std::int64_t>(c.raw.size()));
        EXPECT_EQ(results::read_new_result_lines_raw(file, 0, log.sink()), c.raw);
        EXPECT_TRUE(log.lines.empty());
    }
}

TEST(ResultsWatermark, NewLinesStartAtTheWatermark) {
    TempDir dir;
    const auto file = dir / "results.txt";
    write_file(file, "a\nb\r\nc\rd\ne");
    ResultLog log;
    const auto read = [&](std::int64_t mark) { return results::read_new_result_lines_raw(file, mark, log.sink()); };
    EXPECT_EQ(read(-4), (std::vector<std::string>{"a", "b\r", "c\rd"}));
    EXPECT_EQ(read(1), (std::vector<std::string>{"b\r", "c\rd"}));
    EXPECT_EQ(read(3), std::vector<std::string>{});
    EXPECT_EQ(read(40), std::vector<std::string>{});

    // Once the overlay finishes the tail it is a new line, not one the watermark passed.
    const auto count = results::get_results_line_count(file, log.sink());
    ASSERT_EQ(count, 3);
    write_file(file, "a\nb\r\nc\rd\ne finished\n");
    EXPECT_EQ(read(*count), std::vector<std::string>{"e finished"});
    EXPECT_TRUE(log.lines.empty());
}

TEST(ResultsWatermark, MissingAndUnreadableFiles) {
    TempDir dir;
    ResultLog log;
    EXPECT_EQ(results::get_results_line_count(dir / "absent.txt", log.sink()), 0);
    EXPECT_TRUE(results::read_new_result_lines_raw(dir / "absent.txt", 0, log.sink()).empty());
    EXPECT_TRUE(log.lines.empty());

    // A folder in the file's place cannot be read: no count to move the watermark to, one log line.
    std::filesystem::create_directories(dir / "results.txt");
    EXPECT_EQ(results::get_results_line_count(dir / "results.txt", log.sink()), std::nullopt);
    ASSERT_EQ(log.lines.size(), 1U);
    EXPECT_EQ(log.lines[0].rfind("Failed to read results file ", 0), 0U) << log.lines[0];
    EXPECT_TRUE(results::read_new_result_lines_raw(dir / "results.txt", 0, log.sink()).empty());
}

// A signed line the overlay wrote without its line end, read once the game has gone: it counts
// as the last line then, and only then; its signature still decides whether it is taken.
TEST(ResultsWatermark, ALastLineWithoutItsEndIsReadOnceTheGameHasGone) {
    TempDir dir;
    const auto file = dir / "results.txt";
    const std::string first = signed_line(payload("7"));
    std::string last = signed_line(payload("7", "Ana"), "");
    write_file(file, first + last);
    ResultLog log;
    EXPECT_EQ(results::get_results_line_count(file, log.sink()), 1);
    EXPECT_EQ(results::get_results_line_count(file, log.sink(), true), 2);
    EXPECT_EQ(results::read_new_result_lines_raw(file, 1, log.sink()), std::vector<std::string>{});
    EXPECT_EQ(results::read_new_result_lines_raw(file, 1, log.sink(), true), std::vector<std::string>{last});
    const auto accepted = results::find_all_verified_new_results(file, 1, "7", log.sink(), true);
    ASSERT_EQ(accepted.size(), 1U);
    EXPECT_NE(accepted[0].find("Ana"), std::string::npos);
    // The look that counted it does not make the unfinished text a finished line for the others.
    EXPECT_EQ(results::get_results_line_count(file, log.sink()), 1);

    // A torn line is read as well, and refused for its signature.
    write_file(file, first + last.substr(0, last.size() / 2));
    EXPECT_TRUE(results::find_all_verified_new_results(file, 1, "7", log.sink(), true).empty());
    ASSERT_EQ(log.lines.size(), 1U);
    EXPECT_EQ(log.lines[0], "Result line rejected: bad or missing signature");
}

long peak_resident_kib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// What an attacker or a broken disk can put at the results path: each poll still returns at once,
// without taking the file into memory, and says in one log line why it read nothing.
TEST(ResultsWatermark, AFifoOrAHugeSparseFileIsRefusedAtOnce) {
    TempDir dir;
    const auto fifo = dir / "fifo.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto sparse = dir / "sparse.txt";
    {
        std::ofstream out(sparse, std::ios::binary);
        out << signed_line(payload("1"));
    }
    std::filesystem::resize_file(sparse, 2ull * 1024 * 1024 * 1024);
    struct Case {
        std::filesystem::path file;
        const char* why;
    };
    for (const Case& c : {Case{fifo, "not a regular file"}, Case{sparse, "file too large"}}) {
        SCOPED_TRACE(c.file.string());
        ResultLog log;
        const long peak_before = peak_resident_kib();
        const auto read_before = bytes_read_by_process();
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(results::get_results_line_count(c.file, log.sink()), std::nullopt);
        EXPECT_TRUE(results::read_new_result_lines_raw(c.file, 0, log.sink()).empty());
        EXPECT_TRUE(results::find_all_verified_new_results(c.file, 0, "1", log.sink()).empty());
        // Reading the whole file takes seconds and gigabytes; a refusal takes neither, and reads
        // nothing of it.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
        EXPECT_LT(peak_resident_kib() - peak_before, 20 * 1024);
        if (const auto read_after = bytes_read_by_process(); read_before && read_after) {
            EXPECT_LT(*read_after - *read_before, 1u << 20);
        }
        ASSERT_EQ(log.lines.size(), 3U);
        EXPECT_NE(log.lines[0].find(c.why), std::string::npos) << log.lines[0];
    }
}

// A line longer than any result (a file filled by something else, or an attack) is passed over
// with one log line: the lines after it are read, and the watermark counts it.
TEST(ResultsWatermark, AnOverlongLineIsSkippedAndCounted) {
    TempDir dir;
    const auto file = dir / "results.txt";
    const std::string good = signed_line(payload("1"));
    write_file(file, good + std::string(3 * 1024 * 1024, 'x') + "\n" + good);
    ResultLog log;
    EXPECT_EQ(results::get_results_line_count(file, log.sink()), 3);
    const auto raw = results::read_new_result_lines_raw(file, 0, log.sink());
    ASSERT_EQ(raw.size(), 2U);
    EXPECT_EQ(raw[0] + "\n", good);
    EXPECT_EQ(raw[1] + "\n", good);
    ASSERT_EQ(log.lines.size(), 1U);
    EXPECT_NE(log.lines[0].find("longer than"), std::string::npos) << log.lines[0];
    EXPECT_EQ(results::read_new_result_lines_raw(file, 2, log.sink()), std::vector<std::string>{raw[1]});
}

// A poll counts the lines, then reads those after the watermark, which the count has just
// passed: neither goes back over the lines before the watermark, however long the file.
TEST(ResultsWatermark, APollReadsOnlyWhatFollowsTheWatermark) {
    if (!bytes_read_by_process()) GTEST_SKIP() << "the kernel does not count the bytes read";
    TempDir dir;
    const auto file = dir / "results.txt";
    std::string old_lines;
    while (old_lines.size() < 8u * 1024 * 1024) old_lines += signed_line(payload("1"));
    write_file(file, old_lines);
    ResultLog log;
    auto watermark = results::get_results_line_count(file, log.sink());
    ASSERT_TRUE(watermark.has_value());
    for (const std::string player : {"Ana", "Kai", "Ole"}) {
        SCOPED_TRACE(player);
        const std::string line = signed_line(payload("7", player));
        {
            std::ofstream out(file, std::ios::binary | std::ios::app);
            out << line;
        }
        const auto before = bytes_read_by_process();
        const auto count = results::get_results_line_count(file, log.sink());
        const auto accepted = results::find_all_verified_new_results(file, *watermark, "7", log.sink());
        const auto after = bytes_read_by_process();
        ASSERT_EQ(count, *watermark + 1);
        ASSERT_EQ(accepted.size(), 1U);
        EXPECT_EQ(accepted[0] + kSep + progress::compute_result_signature(accepted[0]) + "\n", line);
        // Going back over the old lines reads 8 MiB; what follows the watermark is one line.
        EXPECT_LT(*after - *before, 1u << 20);
        watermark = count;
    }
    EXPECT_TRUE(log.lines.empty());
}

// The reader remembers where it stopped; a file replaced or cut short under the same name is
// read again from its start, so the watermark never counts lines of a file that is gone.
TEST(ResultsWatermark, AReplacedOrShortenedFileIsReadFromItsStart) {
    TempDir dir;
    const auto file = dir / "results.txt";
    ResultLog log;
    write_file(file, "a\nb\nc\n");
    ASSERT_EQ(results::get_results_line_count(file, log.sink()), 3);
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"appended", "a\nb\nc\nd\n", {"a", "b", "c", "d"}},
        {"cut short", "a\n", {"a"}},
        {"rewritten, longer", "x\ny\nz\nw\nv\n", {"x", "y", "z", "w", "v"}},
        {"rewritten, same length", "p\nq\nr\ns\nt\n", {"p", "q", "r", "s", "t"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::ofstream out(file, std::ios::binary | std::ios::trunc);  // the same file, rewritten in place
            out << c.bytes;
        }
        EXPECT_EQ(results::get_results_line_count(file, log.sink()), static_cast<std::int64_t>(c.lines.size()));
        EXPECT_EQ(results::read_new_result_lines_raw(file, 0, log.sink()), c.lines);
        EXPECT_EQ(results::read_new_result_lines_raw(file, 1, log.sink()),
                  std::vector<std::string>(c.lines.begin() + 1, c.lines.end()));
    }
    EXPECT_TRUE(log.lines.empty());
}

TEST(ResultsVerification, FourChecksInOrder) {
    const std::string key = "4711";
    const std::string good = payload(key);
    const std::string other = payload("0815");
    const std::string bad_utf8 = payload(key, "J\xC3\x28rgen");
    const std::string unparseable = "[t] FINISHED | Cars: twelve";
    const std::string tampered = [&] {
        std::string line = signed_line(good);
        line[line.find("Pos: 3") + 5] = '1';
        return line;
    }();
    struct Case {
        std::string name;
        std::string raw;
        std::optional<std::string> session_key;
        std::optional<std::string> log;  // nothing: accepted, or skipped silently
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"valid LF", signed_line(good), key, std::nullopt, true},
        {"valid CR LF", signed_line(good, "\r\n"), key, std::nullopt, true},
        {"blank", " \t\r", key, std::nullopt, false},
        {"empty", "", key, std::nullopt, false},
        {"no signature", good, key, "Result line rejected: bad or missing signature", false},
        {"one changed byte", tampered, key, "Result line rejected: bad or missing signature", false},
        // The signature comes first: a line that also fails later checks is refused for it.
        {"unsigned and unparseable", unparseable + kSep + "0000000000000000", key,
         "Result line rejected: bad or missing signature", false},
        {"signed, not UTF-8", signed_line(bad_utf8), key, "Result line rejected: undecodable payload", false},
        {"signed, not the layout", signed_line(unparseable), key,
         "Result line rejected: unparseable after verification", false},
        {"signed, another session", signed_line(other), key, "Result line rejected: session key mismatch", false},
        {"no launch pending", signed_line(good), std::nullopt, "Result line rejected: session key mismatch", false},
        {"empty expected key", signed_line(good), std::string(), "Result line rejected: session key mismatch", false},
        {"leading zeros matter", signed_line(payload("04711")), key, "Result line rejected: session key mismatch",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResultLog log;
        std::string raw = c.raw;
        if (!raw.empty() && raw.back() == '\n') raw.pop_back();  // the reader drops the LF
        const auto accepted = results::verify_result_lines({raw}, c.session_key, log.sink());
        EXPECT_EQ(accepted.size(), c.accepted ? 1U : 0U);
        if (c.accepted && !accepted.empty()) {
            EXPECT_EQ(accepted[0], good);
        }
        EXPECT_EQ(log.lines, c.log ? std::vector<std::string>{*c.log} : std::vector<std::string>{});
    }
}

TEST(ResultsVerification, NewLinesFromTheFile) {
    TempDir dir;
    const auto file = dir / "results.txt";
    const std::string key = "90210";
    const std::string first = payload(key, "First");
    const std::string second = payload(key, "Second");
    const std::string third = payload(key, "Third");
    std::string broken = signed_line(first);
    broken[3] = '9';
    // An old line below the watermark, a broken one, a blank one, two good ones, and the
    // overlay half-way through a third.
    const std::string old = signed_line(payload("1"));
    write_file(file, old + broken + "\r\n" + signed_line(second) + signed_line(third, "\r\n") +
                         signed_line(first).substr(0, 40));
    ResultLog log;
    EXPECT_EQ(results::find_all_verified_new_results(file, 1, key, log.sink()),
              (std::vector<std::string>{second, third}));
    EXPECT_EQ(log.lines, std::vector<std::string>{"Result line rejected: bad or missing signature"});
    EXPECT_EQ(results::find_last_verified_new_result(file, 1, key, {}), third);
    EXPECT_EQ(results::find_last_verified_new_result(file, 1, "1", {}), std::nullopt);
    EXPECT_EQ(results::get_results_line_count(file, {}), 5);
}

// The signing double stands in for the overlay: what it appends is what the reader accepts.
std::string shell_quote(const std::string& text) {
    std::string out = "'";
    for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

int run_signer(const std::string& arguments) {
    const int status =
        std::system((shell_quote(quelvar::test_paths::sign_result_line()) + " " + arguments + " 2>/dev/null").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ResultsVerification, LinesFromTheSigningDouble) {
    TempDir dir;
    const auto file = dir / "results.txt";
    const std::string key = "555001";
    const std::string lf_line = payload(key, "O'Neill | Pos: 1");
    const std::string crlf_line = payload(key, "Ørsted");
    ASSERT_EQ(run_signer(shell_quote(file.string()) + " " + shell_quote(lf_line)), 0);
    ASSERT_EQ(run_signer(shell_quote(file.string()) + " " + shell_quote(crlf_line) + " --crlf"), 0);
    ResultLog log;
    EXPECT_EQ(results::find_all_verified_new_results(file, 0, key, log.sink()),
              (std::vector<std::string>{lf_line, crlf_line}));
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(results::get_results_line_count(file, {}), 2);

    // The same lines with one byte changed, under another session, or tagged with another key.
    const std::string content = read_file(file);
    std::string changed = content;
    changed[changed.find("Pos: 3") + 5] = '2';
    const std::string message = crlf_line;
    const auto other_digest = progress::hmac_sha256("not the result key", message);
    const std::string other_tag =
        progress::to_hex(std::string_view(reinterpret_cast<const char*>(other_digest.data()), other_digest.size()))
            .substr(0, progress::RESULT_TAG_HEX_LEN);
    struct Case {
        std::string name;
        std::string bytes;
        std::string key;
        std::string log;
    };
    const std::vector<Case> cases = {
        {"one changed byte", changed.substr(0, content.find('\n') + 1), key,
         "Result line rejected: bad or missing signature"},
        {"another session key", content.substr(0, content.find('\n') + 1), "555002",
         "Result line rejected: session key mismatch"},
        {"another key", message + kSep + other_tag + "\r\n", key, "Result line rejected: bad or missing signature"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(file, c.bytes);
        ResultLog refused;
        EXPECT_TRUE(results::find_all_verified_new_results(file, 0, c.key, refused.sink()).empty());
        EXPECT_EQ(refused.lines, std::vector<std::string>{c.log});
    }
}

}  // namespace test_new_results
