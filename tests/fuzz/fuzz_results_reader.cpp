// The overlay's results file as the overlay, a broken disk or an attacker may grow it: the input
// is a little program of appends (any bytes, also repeated into lines past the cap and across the
// read chunks), polls as the hub makes them, reads from other watermarks, and the game going and
// coming back. Every answer is checked against a plain split of the whole file at that moment,
// so reading on from the remembered offset must agree with reading it all: no line reported
// twice or lost, the count never going back while the file only grows, no line over the cap.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "fuzz_temp.h"
#include "services/results/new_results.h"

namespace {

namespace results = quelvar::results;

constexpr std::size_t kMaxFileBytes = 256 * 1024;
constexpr std::size_t kMaxSteps = 64;

void check(bool holds) {
    if (!holds) __builtin_trap();
}

// The file as a plain reader sees it: split at every LF; with the game gone, what follows the
// last LF is one more line. The line ends are noted as the bytes come, so a check costs only the
// lines it looks at.
struct Model {
    std::string bytes;
    std::vector<std::size_t> line_ends;  // the offset of every LF

    void append(std::string_view more) {
        for (std::size_t k = 0; k < more.size(); ++k)
            if (more[k] == '\n') line_ends.push_back(bytes.size() + k);
        bytes.append(more);
    }
    bool has_tail() const { return bytes.size() > (line_ends.empty() ? 0 : line_ends.back() + 1); }
    std::size_t count(bool gone) const { return line_ends.size() + (gone && has_tail() ? 1 : 0); }
    std::string_view line(std::size_t index) const {
        const std::size_t start = index == 0 ? 0 : line_ends[index - 1] + 1;
        const std::size_t end = index < line_ends.size() ? line_ends[index] : bytes.size();
        return std::string_view(bytes).substr(start, end - start);
    }
};

struct Reader {
    const std::vector<std::uint8_t>& ops;
    std::size_t at = 0;

    bool done() const { return at >= ops.size(); }
    std::uint8_t byte() { return done() ? 0 : ops[at++]; }
    std::string_view take(std::size_t n) {
        n = std::min(n, ops.size() - at);
        const std::string_view out(reinterpret_cast<const char*>(ops.data()) + at, n);
        at += n;
        return out;
    }
};

void append(const std::filesystem::path& file, Model& model, std::string_view bytes) {
    bytes = bytes.substr(0, kMaxFileBytes - model.bytes.size());
    if (bytes.empty()) return;
    // One write per append, as the overlay writes a line.
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    check(fd >= 0);
    check(::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
    ::close(fd);
    model.append(bytes);
}

struct LogCount {
    std::vector<std::string> lines;
    results::LogLine sink() {
        return [this](const std::string& line) { lines.push_back(line); };
    }
};

// read_new_result_lines_raw from `watermark` against the model; returns the indexes it reported.
std::vector<std::size_t> read_and_check(const std::filesystem::path& file, const Model& model,
                                        std::int64_t watermark, bool gone) {
    LogCount log;
    const std::vector<std::string> raw = results::read_new_result_lines_raw(file, watermark, log.sink(), gone);
    std::vector<std::size_t> reported;
    std::size_t overlong = 0;
    for (std::size_t i = watermark < 0 ? 0 : static_cast<std::size_t>(watermark); i < model.count(gone); ++i) {
        if (model.line(i).size() > results::MAX_RESULT_LINE_BYTES) {
            ++overlong;
        } else {
            reported.push_back(i);
        }
    }
    check(raw.size() == reported.size());
    for (std::size_t k = 0; k < raw.size(); ++k) {
        check(raw[k].size() <= results::MAX_RESULT_LINE_BYTES);
        check(raw[k] == model.line(reported[k]));
    }
    // One log line for each line passed over, and nothing else to say about a readable file.
    check(log.lines.size() == overlong);
    return reported;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const quelvar::fuzz::ScratchFolder folder;
    const std::vector<std::uint8_t> ops(data, data + size);
    Reader in{ops};

    // A fresh empty file: a poll of it leaves nothing remembered from the previous input.
    const auto file = folder.write("results.txt", "");
    check(results::get_results_line_count(file, {}) == 0);

    Model model;
    bool gone = false;
    std::int64_t watermark = 0;
    std::int64_t complete_before = 0;
    std::int64_t first_unreported = 0;  // every line before it has been reported or passed
    const auto poll = [&] {
        LogCount log;
        const auto count = results::get_results_line_count(file, log.sink(), gone);
        check(count.has_value() && log.lines.empty());
        check(*count == static_cast<std::int64_t>(model.count(gone)));
        const auto complete = results::get_results_line_count(file, {}, false);
        check(complete.has_value() && *complete >= complete_before && *count >= *complete);
        complete_before = *complete;
        if (*count <= watermark) return;
        for (const std::size_t index : read_and_check(file, model, watermark, gone)) {
            // Never a line a poll has reported already, never one past the count.
            check(static_cast<std::int64_t>(index) >= first_unreported && static_cast<std::int64_t>(index) < *count);
            first_unreported = static_cast<std::int64_t>(index) + 1;
        }
        watermark = *count;
    };

    for (std::size_t step = 0; step < kMaxSteps && !in.done(); ++step) {
        switch (in.byte() % 5) {
            case 0: append(file, model, in.take(in.byte())); break;
            case 1: {
                // A piece repeated: lines past the cap, and files past one read chunk.
                const std::size_t times = (static_cast<std::size_t>(in.byte()) + 1) * 64;
                const std::string_view piece = in.take(std::max<std::size_t>(1, in.byte()));
                std::string bytes;
                for (std::size_t k = 0; k < times && bytes.size() < kMaxFileBytes; ++k) bytes.append(piece);
                append(file, model, bytes);
                break;
            }
            case 2: gone = !gone; break;
            case 3: poll(); break;
            default: {
                // Another caller's watermark, below or past the remembered one.
                const std::int64_t other = watermark + static_cast<std::int8_t>(in.byte());
                std::ignore = read_and_check(file, model, other, gone);
            }
        }
    }
    // The game always goes in the end; its last line is read then, once.
    gone = true;
    poll();
    poll();
    return 0;
}
