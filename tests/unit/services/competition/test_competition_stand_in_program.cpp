// The stand-in started by its README's command answers the client like the in-process one.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <arpa/inet.h>

#include <algorithm>
#include <fstream>
#include <filesystem>
#include <map>
#include <sstream>
#include <vector>

#include <QProcess>
#include <QString>

#include "fixtures/temp_dir.h"
#include "fixtures/test_paths.h"
#include "services/competition/backend_calls.h"

namespace quelvar::competition {
namespace test_competition_stand_in_program {

// The command line of the README's "Start it" section, with a free port and a temp file.
std::string readme_command() {
    std::ifstream file(std::filesystem::path(test_paths::app_source_dir()).parent_path().parent_path() /
                       "tests/doubles/competition_backend/README.md");
    std::stringstream text;
    text << file.rdbuf();
    const std::string all = text.str();
    const auto named = all.find("/tests/doubles/quelvar-competition-backend ");
    if (named == std::string::npos) return {};
    const auto at = all.find_first_not_of(' ', all.rfind('\n', named) + 1);
    return all.substr(at, all.find('\n', at) - at);
}


namespace fs = std::filesystem;

fs::path readme_path() {
    return fs::path(test_paths::app_source_dir()).parent_path().parent_path() / "tests/doubles/competition_backend/README.md";
}

// The README's commands: its code lines (indented by four blanks), in order.
std::vector<std::string> readme_code_lines() {
    std::ifstream file(readme_path());
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        if (line.starts_with("    ") && line.find_first_not_of(' ') != std::string::npos) lines.push_back(line.substr(4));
    }
    return lines;
}

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string word; in >> word;) out.push_back(word);
    return out;
}

// The value after `flag` among the words, empty when it is not there.
std::string after(const std::vector<std::string>& list, const std::string& flag) {
    for (std::size_t i = 0; i + 1 < list.size(); ++i) {
        if (list[i] == flag) return list[i + 1];
    }
    return {};
}

struct HttpReply {
    int status = 0;
    std::string body;
};

// One request exactly as curl -X POST sends it, with no body and so no length, on a socket of
// its own; the answer read by its length.
HttpReply bare_post(int port, const std::string& target) {
    HttpReply reply;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return reply;
    timeval patience{60, 0};  // only a stand-in that hangs meets it
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return reply;
    }
    const std::string request = "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                                "\r\nUser-Agent: curl/7.88.1\r\nAccept: */*\r\n\r\n";
    ::send(fd, request.data(), request.size(), 0);
    std::string answer;
    char buffer[4096];
    std::size_t wanted = std::string::npos;
    while (wanted == std::string::npos || answer.size() < wanted) {
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        answer.append(buffer, static_cast<std::size_t>(got));
        const auto head_end = answer.find("\r\n\r\n");
        if (wanted == std::string::npos && head_end != std::string::npos) {
            std::size_t length = 0;
            const auto at = answer.find("Content-Length: ");
            if (at != std::string::npos && at < head_end) length = std::stoul(answer.substr(at + 16));
            wanted = head_end + 4 + length;
        }
    }
    ::close(fd);
    if (answer.starts_with("HTTP/1.1 ")) reply.status = std::stoi(answer.substr(9, 3));
    const auto head_end = answer.find("\r\n\r\n");
    if (head_end != std::string::npos) reply.body = answer.substr(head_end + 4);
    return reply;
}

}  // namespace test_competition_stand_in_program

TEST(CompetitionStandInProgram, RunsByTheReadmesCommand) {
    const std::string command = test_competition_stand_in_program::readme_command();
    ASSERT_FALSE(command.empty());
    testing::TempDir dir;
    const std::string config_file = (dir.path() / "backend.json").string();
    QStringList arguments = QString::fromStdString(command).split(' ', Qt::SkipEmptyParts);
    // The README names the program inside its own build folder; this build's may lie elsewhere.
    const std::string named = arguments.takeFirst().toStdString();
    const QString program = QString::fromStdString(
        (std::filesystem::path(test_paths::test_binary_dir()).parent_path() / named.substr(named.find('/') + 1)).string());
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == "--port") arguments[i + 1] = "0";
        if (arguments[i] == "--config") arguments[i + 1] = QString::fromStdString(config_file);
    }
    QProcess process;
    process.start(program, arguments);
    ASSERT_TRUE(process.waitForStarted(10000)) << program.toStdString();
    ASSERT_TRUE(process.waitForReadyRead(10000));
    const std::string url = QString::fromUtf8(process.readLine()).trimmed().toStdString();
    EXPECT_TRUE(url.starts_with("http://127.0.0.1:")) << url;

    std::ifstream written(config_file);
    const auto document = nlohmann::ordered_json::parse(written, nullptr, false);
    ASSERT_TRUE(document.is_object());
    BackendChannel channel;
    BackendClient client;
    client.channel = &channel;
    client.config.url = document["supabase"]["url"];
    client.config.publishable_key = document["supabase"]["publishable_key"];
    EXPECT_EQ(client.config.url, url);
    const BackendAnswer access = fetch_channel_status(client, "UC1");
    EXPECT_TRUE(access.success) << access.error;
    EXPECT_EQ(access.data.value("competition_submit_allowed", false), true);
    process.terminate();
    EXPECT_TRUE(process.waitForFinished(10000));
}

// The README's build folder is configured with the competition and the test tree and builds
// what its later commands run; there the stand-in starts by its command, each moderation
// command answers "ok" by real HTTP, as curl sends it, and does what it says.
TEST(StandInBackendFault, EveryReadmeCommandWorksAsWritten) {
    namespace t = test_competition_stand_in_program;
    const std::vector<std::string> lines = t::readme_code_lines();
    std::vector<std::string> configure, build, start, run, moderation;
    for (const std::string& line : lines) {
        const std::vector<std::string> w = t::words(line);
        if (w.size() >= 2 && w[0] == "cmake" && w[1] == "-S") configure = w;
        else if (w.size() >= 2 && w[0] == "cmake" && w[1] == "--build") build = w;
        else if (!w.empty() && w[0].ends_with("/quelvar-competition-backend")) start = w;
        else if (!w.empty() && w[0].starts_with("QUELVAR_PUBLIC_BUILD_CONFIG=")) run = w;
        else if (!w.empty() && w[0] == "curl") moderation.push_back(line);
        else ADD_FAILURE() << "a README command this test does not know: " << line;
    }
    ASSERT_FALSE(configure.empty());
    ASSERT_FALSE(build.empty());
    ASSERT_FALSE(start.empty());
    ASSERT_EQ(run.size(), 2u);
    ASSERT_EQ(moderation.size(), 8u);

    // One build folder throughout, with what the commands need in it.
    const std::string folder = t::after(configure, "-B");
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(build[2], folder);
    EXPECT_TRUE(start[0].starts_with(folder + "/")) << start[0];
    EXPECT_EQ(run[1], folder + "/quelvar");
    const auto has = [](const std::vector<std::string>& list, const std::string& word) {
        return std::find(list.begin(), list.end(), word) != list.end();
    };
    EXPECT_TRUE(has(configure, "-DQUELVAR_COMPETITION_MODE_ENABLED=ON"));
    EXPECT_TRUE(has(configure, "-DQUELVAR_BUILD_TESTS=ON")) << "the stand-in is a program of the test tree";
    const std::vector<std::string> targets(std::find(build.begin(), build.end(), "--target"), build.end());
    EXPECT_TRUE(has(targets, "quelvar"));
    EXPECT_TRUE(has(targets, "quelvar-competition-backend"));
    const std::string config_file = t::after(start, "--config");
    EXPECT_EQ(run[0], "QUELVAR_PUBLIC_BUILD_CONFIG=" + config_file) << "the build reads what the stand-in wrote";

    // The stand-in, started by its command in this build's folder, on a free port.
    testing::TempDir dir;
    const std::filesystem::path build_root = std::filesystem::path(test_paths::test_binary_dir()).parent_path();
    const std::string relative = start[0].substr(folder.size() + 1);
    QStringList arguments;
    for (std::size_t i = 1; i < start.size(); ++i) arguments << QString::fromStdString(start[i]);
    const std::string written_port = t::after(start, "--port");
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == "--port") arguments[i + 1] = "0";
        if (arguments[i] == "--config") arguments[i + 1] = QString::fromStdString((dir.path() / "backend.json").string());
    }
    QProcess process;
    process.start(QString::fromStdString((build_root / relative).string()), arguments);
    ASSERT_TRUE(process.waitForStarted(30000));
    ASSERT_TRUE(process.waitForReadyRead(30000));
    const std::string url = QString::fromUtf8(process.readLine()).trimmed().toStdString();
    const int port = std::stoi(url.substr(url.rfind(':') + 1));
    BackendChannel channel;
    BackendClient client;
    client.channel = &channel;
    client.config.url = url;
    client.config.publishable_key = "stand-in-publishable-key";

    const auto target_of = [&](const std::string& line) {
        // curl -X POST '<address>': the address as the README writes it, on this run's port.
        const std::vector<std::string> w = t::words(line);
        EXPECT_EQ(w.size(), 4u) << line;
        EXPECT_EQ(w[1], "-X") << line;
        EXPECT_EQ(w[2], "POST") << line;
        std::string address = w.back();
        EXPECT_TRUE(address.size() > 2 && address.front() == '\'' && address.back() == '\'') << line;
        address = address.substr(1, address.size() - 2);
        const std::string origin = "http://127.0.0.1:" + written_port;
        EXPECT_TRUE(address.starts_with(origin + "/")) << line;
        return address.substr(origin.size());
    };
    const auto moderate = [&](std::size_t index) {
        SCOPED_TRACE(moderation[index]);
        const t::HttpReply reply = t::bare_post(port, target_of(moderation[index]));
        EXPECT_EQ(reply.status, 200) << reply.body;
        EXPECT_EQ(reply.body, "ok");
    };
    const auto row_of_sub_1 = [&]() -> nlohmann::ordered_json {
        const BackendAnswer rows = fetch_competition_leaderboard_by_submission_ids(client, nlohmann::ordered_json::array({"sub-1"}));
        EXPECT_TRUE(rows.success) << rows.error;
        return rows.success && rows.data.is_array() && !rows.data.empty() ? rows.data[0] : nlohmann::ordered_json();
    };

    moderate(0);  // the video
    // The player's result, sent as a build sends it, is the first: sub-1.
    const nlohmann::ordered_json payload = {
        {"result", {{"preset_id", "pro"}, {"mode_id", "joker"}, {"score", 60}, {"time_seconds", 900.0}, {"restarts", 0}}},
        {"youtube", {{"youtube_channel_id", "UC1"}, {"youtube_channel_title", "Me"}, {"video_id", "abcdefghijk"},
                     {"video_url", "https://www.youtube.com/watch?v=abcdefghijk"}}}};
    const BackendAnswer sent = submit_result_to_server(client, payload);
    ASSERT_TRUE(sent.success) << sent.error;
    EXPECT_EQ(sent.data.value("submission_id", ""), "sub-1");
    EXPECT_TRUE(row_of_sub_1().is_null()) << "pending results are not on the board";
    moderate(1);  // accept
    EXPECT_EQ(row_of_sub_1().value("id", ""), "sub-1") << "an accepted result is on the board";
    moderate(2);  // reject
    EXPECT_TRUE(row_of_sub_1().is_null()) << "a rejected result leaves the board";
    moderate(1);  // accepted again, so that hiding shows
    moderate(3);  // hide
    EXPECT_TRUE(row_of_sub_1().is_null()) << "a hidden result leaves the board";
    moderate(4);  // restore
    EXPECT_EQ(row_of_sub_1().value("id", ""), "sub-1");
    moderate(5);  // maintenance
    EXPECT_FALSE(submit_result_to_server(client, payload).success) << "the write functions are in maintenance";
    BackendChannel after_maintenance;  // the refused write may have paused the first channel
    client.channel = &after_maintenance;
    moderate(6);  // ban
    const BackendAnswer access = fetch_channel_status(client, "UC1");
    ASSERT_TRUE(access.success) << access.error;
    EXPECT_EQ(access.data.value("channel_banned", false), true);
    moderate(7);  // strike
    // The client reads no channel list in maintenance; the test's own step ends it.
    ASSERT_EQ(t::bare_post(port, "/__control/maintenance?on=0").body, "ok");
    const BackendAnswer strikes = fetch_strikes(client, "UC1");
    ASSERT_TRUE(strikes.success) << strikes.error << " " << strikes.data.dump();
    ASSERT_EQ(strikes.data.size(), 1u);
    EXPECT_EQ(strikes.data[0].value("reason", ""), "cutting_corner");
    process.terminate();
    EXPECT_TRUE(process.waitForFinished(30000));
}

}  // namespace quelvar::competition
