// Signed result lines: which lines are trusted, and what text they hand on.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "fixtures/temp_dir.h"
#include "services/progress/result_signature.h"
#include "fixtures/test_paths.h"

namespace progress = quelvar::progress;

using quelvar::testing::read_file;
using quelvar::testing::TempDir;

namespace {

// Checks how a result line splits into message and signature tag, when the tag matches, and what
// text is left once it is taken off. One table of lines runs through split, verify and strip
// together, so the three answers for a line stand side by side. The last tests run the signing
// tool as a separate process through the shell. The file it leaves is compared with lines built
// here from the same separator and tag function, so tool and library must agree byte for byte.
const std::string kSep(progress::RESULT_SIG_SEP);

std::string tag(const std::string& message) { return progress::compute_result_signature(message); }

// Shifts the letters a to z by 32 and leaves other bytes alone, so the digits of a hex tag stay as
// they are whatever the locale.
std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
    return text;
}

TEST(ResultSignature, VerdictsOnLines) {
    const std::string msg = "2024-05-01 18:22:10 | Driver: Jürgen | Track: 鈴鹿 | Time: 2:18.456";
    const std::string t = tag(msg);
    const std::string inner = "Note: x | Sig: 0123456789abcdef | more";
    const std::string bom_msg = "\xEF\xBB\xBF  leading blanks kept";
    // Four ways to break UTF-8 appear in the table: a lead byte without its continuation, a
    // surrogate code point, an overlong form and a sequence cut short. Each is signed correctly,
    // so the line verifies, yet strip answers nothing because the message is not valid text.
    const std::string bad_utf8 = "Driver: \xC3\x28 broken";
    const std::string surrogate = "Driver: \xED\xA0\x80";
    const std::string overlong = "Driver: \xC0\xAF";
    const std::string four_byte = "Flag: 🏁";
    // Split and strip may hand on a message whose signature does not match; a caller that cares
    // about the match has to ask verify as well.
    struct Case {
        std::string name;
        std::string line;
        std::optional<std::string> split_message;
        bool verifies;
        std::optional<std::string> stripped;
    };
    // The tag covers the exact message bytes, so one added blank breaks it, while blanks around
    // the tag and line breaks after it do not count. The last separator splits: msg + kSep + t +
    // kSep + t gives the message msg + kSep + t, which a tag made for msg alone cannot match. Tags
    // of 15 or 17 digits still split and strip but do not verify.
    const std::vector<Case> cases = {
        {"LF", msg + kSep + t + "\n", msg, true, msg},
        {"CRLF", msg + kSep + t + "\r\n", msg, true, msg},
        {"no line break", msg + kSep + t, msg, true, msg},
        {"run of CR and LF", msg + kSep + t + "\n\r\r\n", msg, true, msg},
        {"upper-case tag", msg + kSep + upper(t) + "\r\n", msg, true, msg},
        {"space after tag", msg + kSep + t + " \n", msg, true, msg},
        {"tab after tag", msg + kSep + t + "\t\r\n", msg, true, msg},
        {"extra space before tag", msg + kSep + " " + t + "\n", msg, true, msg},
        {"15 digits", msg + kSep + t.substr(0, 15) + "\n", msg, false, msg},
        {"17 digits", msg + kSep + t + "0\n", msg, false, msg},
        {"empty tag", msg + kSep + "\n", msg, false, msg},
        {"blank tag", msg + kSep + "  \n", msg, false, msg},
        {"non-hex tag of the right length", msg + kSep + "zzzzzzzzzzzzzzzz\n", msg, false, msg},
        {"non-ASCII tag", msg + kSep + t.substr(0, 15) + "é\n", std::nullopt, false, std::nullopt},
        {"text after the tag", msg + kSep + t + " x\n", msg, false, msg},
        {"earlier separator is message", inner + kSep + tag(inner) + "\n", inner, true, inner},
        {"last separator decides", msg + kSep + t + kSep + t + "\n", msg + kSep + t, false, msg + kSep + t},
        {"changed first byte", "X" + msg.substr(1) + kSep + t + "\n", "X" + msg.substr(1), false, "X" + msg.substr(1)},
        {"changed last byte", msg.substr(0, msg.size() - 1) + "7" + kSep + t + "\n",
         msg.substr(0, msg.size() - 1) + "7", false, msg.substr(0, msg.size() - 1) + "7"},
        {"trailing blank in message", msg + " " + kSep + t + "\n", msg + " ", false, msg + " "},
        {"separator without its blanks", msg + " |Sig: " + t + "\n", std::nullopt, false, std::nullopt},
        {"no separator", msg + "\n", std::nullopt, false, std::nullopt},
        {"empty line", "", std::nullopt, false, std::nullopt},
        {"empty message", kSep + tag("") + "\n", "", true, ""},
        {"leading mark and blanks signed", bom_msg + kSep + tag(bom_msg) + "\n", bom_msg, true, bom_msg},
        {"leading mark dropped", bom_msg.substr(3) + kSep + tag(bom_msg) + "\n", bom_msg.substr(3), false,
         bom_msg.substr(3)},
        {"invalid UTF-8, signed", bad_utf8 + kSep + tag(bad_utf8) + "\n", bad_utf8, true, std::nullopt},
        {"surrogate, signed", surrogate + kSep + tag(surrogate) + "\n", surrogate, true, std::nullopt},
        {"overlong, signed", overlong + kSep + tag(overlong) + "\n", overlong, true, std::nullopt},
        {"truncated sequence, signed", "a\xE9\x88" + kSep + tag("a\xE9\x88") + "\n", "a\xE9\x88", true, std::nullopt},
        {"four-byte character", four_byte + kSep + tag(four_byte) + "\n", four_byte, true, four_byte},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto split = progress::split_signed_result_line(c.line);
        EXPECT_EQ(split ? std::optional<std::string>(split->message) : std::nullopt, c.split_message);
        EXPECT_EQ(progress::verify_result_line(c.line), c.verifies);
        EXPECT_EQ(progress::strip_result_signature(c.line), c.stripped);
    }
}

TEST(ResultSignature, SplitKeepsTheTagAsFound) {
    // The run of CR and LF is cut from the end, but the blanks and letter case of the tag survive,
    // since tolerance for them belongs to verification.
    const auto split = progress::split_signed_result_line("a | Sig: b | Sig:  AbC \r\n\n\r");
    ASSERT_TRUE(split.has_value());
    EXPECT_EQ(split->message, "a | Sig: b");
    EXPECT_EQ(split->tag, " AbC ");
}

// Inside single quotes the shell treats everything literally except the quote itself, so that one
// is closed, escaped and reopened: O'Neill becomes 'O'\''Neill'.
std::string shell_quote(const std::string& text) {
    std::string out = "'";
    for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The arguments go to the shell as they are, so callers quote each path or text first. A process
// that did not exit normally gives -1, which matches neither the 0 nor the 2 expected below.
int run_signer(const std::string& arguments) {
    const int status = std::system((shell_quote(quelvar::test_paths::sign_result_line()) + " " + arguments + " 2>/dev/null").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ResultSignature, SigningToolAppendsLinesThatVerify) {
    TempDir dir;
    const std::string file = (dir / "results.txt").string();
    // The apostrophe exercises the quoting, and the second line carries a separator of its own
    // that must remain part of the message.
    const std::string first = "2024-05-01 | Driver: O'Neill Ørsted | Track: 鈴鹿 | Position: 2";
    const std::string second = "2024-05-02 | Track: spa | Sig: inside | Position: 1";
    ASSERT_EQ(run_signer(shell_quote(file) + " " + shell_quote(first)), 0);
    ASSERT_EQ(run_signer(shell_quote(file) + " " + shell_quote(second) + " --crlf"), 0);

    const std::string content = read_file(file);
    const std::string line1 = first + kSep + tag(first) + "\n";
    const std::string line2 = second + kSep + tag(second) + "\r\n";
    ASSERT_EQ(content, line1 + line2);
    EXPECT_TRUE(progress::verify_result_line(line1));
    EXPECT_TRUE(progress::verify_result_line(line2));
    EXPECT_EQ(progress::strip_result_signature(line2), second);
}

TEST(ResultSignature, SigningToolRefusesMisuse) {
    TempDir dir;
    const std::string file = shell_quote((dir / "results.txt").string());
    struct Case {
        std::string name;
        std::string arguments;
    };
    const std::vector<Case> cases = {
        {"no arguments", ""},
        {"no line", file},
        {"unknown option", file + " text --lf"},
        {"too many arguments", file + " text --crlf extra"},
        {"results file is a folder", shell_quote(dir.path().string()) + " text"},
        {"folder missing", shell_quote((dir / "absent" / "results.txt").string()) + " text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run_signer(c.arguments), 2);
    }
    // Checked after all refusals, since the cases share this folder and a refused call must not
    // leave an empty results file behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "results.txt"));
}

}  // namespace
