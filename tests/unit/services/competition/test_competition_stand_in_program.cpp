// The stand-in started by its README's command answers the client like the in-process one.
#include <gtest/gtest.h>

#include <fstream>
#include <filesystem>
#include <sstream>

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
    const auto at = all.find("build/tests/doubles/quelvar-competition-backend");
    return at == std::string::npos ? std::string() : all.substr(at, all.find('\n', at) - at);
}

}  // namespace test_competition_stand_in_program

TEST(CompetitionStandInProgram, RunsByTheReadmesCommand) {
    const std::string command = test_competition_stand_in_program::readme_command();
    ASSERT_FALSE(command.empty());
    testing::TempDir dir;
    const std::string config_file = (dir.path() / "backend.json").string();
    QStringList arguments = QString::fromStdString(command).split(' ', Qt::SkipEmptyParts);
    // The README names the program inside the build folder "build"; this build's may lie elsewhere.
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

}  // namespace quelvar::competition
