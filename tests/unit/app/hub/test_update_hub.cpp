// The update line of the main window's status block, fed by a real HTTP server on the loopback
// interface: shown for a newer version, opened on a click, one check per run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QLabel>
#include <QMouseEvent>
#include <QRegularExpression>

#include "fixtures/app_sandbox.h"
#include "fixtures/manifest_server.h"
#include "platform/url_opener.h"

namespace {

using nlohmann::ordered_json;
using quelvar::testing::ManifestServer;
using namespace quelvar::testing::app;

// The tests give the hub an address on the loopback server, build a HubHarness and then pump
// events until the line, the log or the server shows the outcome. Addresses the hub opens land in
// `opened`, so a click never starts a browser.
class AppUpdateHub : public HubTest {
protected:
    void SetUp() override {
        // The shipped texts: the line is pictured as a player reads it.
        sandbox.use_shipped_assets({"localization.json"});
        // The locale is pinned because the tests compare the line with its English text.
        write_file(sandbox.settings_file(), R"({"locale": "en"})");
        previous_opener = quelvar::platform::set_url_opener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    // The installed lambda holds this fixture's `this`, so the earlier opener has to be back
    // before the fixture is destroyed.
    void TearDown() override { quelvar::platform::set_url_opener(previous_opener); }

    void use_manifest(const std::string& url, const std::string& release_page = {}) {
        sandbox.cfg.PUBLIC_BUILD_CONFIG.updates_enabled = true;
        sandbox.cfg.PUBLIC_BUILD_CONFIG.update_manifest_url = url;
        sandbox.cfg.PUBLIC_BUILD_CONFIG.release_page_url = release_page;
        sandbox.cfg.PUBLIC_BUILD_CONFIG.build_channel = "paid";
    }
    // sendEvent delivers synchronously: when click returns, the label has handled both events and
    // a test can look at `opened` at once, without pumping.
    static void click(QLabel& label) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), label.mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        // In Qt the buttons of a release event no longer include the one just let go, hence
        // NoButton here and LeftButton in the press.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), label.mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&label, &press);
        QCoreApplication::sendEvent(&label, &release);
    }
    static void write_file(const std::filesystem::path& path, const std::string& bytes) {
        quelvar::testing::write_file(path, bytes);
    }

    ManifestServer server;
    std::vector<std::string> opened;
    quelvar::platform::UrlOpener previous_opener;
};

TEST_F(AppUpdateHub, ANewerVersionShowsTheLineAndAClickOpensItsPage) {
    use_manifest(server.url("/newer?x=a%20b&cacheNonce=5&flag#frag"));
    HubHarness hub(sandbox.cfg);
    auto& app = hub.app();
    QLabel& line = *app.widgets.lbl_app_version_latest;
    EXPECT_EQ(app.widgets.lbl_app_version_current->text().toStdString(), "v0.9.5");
    EXPECT_TRUE(line.text().isEmpty());

    // Before an announcement the line does nothing.
    click(line);
    EXPECT_TRUE(opened.empty());

    // The start-up schedule asks 600 ms after construction.
    ASSERT_TRUE(pump_until([&] { return !line.text().isEmpty(); }, 15000));
    EXPECT_EQ(line.text().toStdString(), "A new version is available — click to download");
    EXPECT_EQ(app.update.update_latest_version, "v0.9.6");
    EXPECT_EQ(line.cursor().shape(), Qt::PointingHandCursor);
    ASSERT_TRUE(app.widgets.app_status_frame);
    EXPECT_FALSE(quelvar::testing::save_to_gallery(*app.widgets.app_status_frame, "app_update_line").empty());

    const auto targets = server.targets();
    ASSERT_EQ(targets.size(), 1u);
    // Traced from the address above: `a%20b` arrives as `a+b`, the bare `flag` gains an equals
    // sign, `#frag` is not sent, and the stale `cacheNonce=5` gives way to a new one at the end.
    // Ten digits or more are required, so the old 5 cannot match.
    const QRegularExpression expected(R"(^/newer\?x=a\+b&flag=&cacheNonce=\d{10,}$)");
    EXPECT_TRUE(expected.match(QString::fromStdString(targets[0])).hasMatch()) << targets[0];
    EXPECT_EQ(server.accept_headers(), (std::vector<std::string>{"application/json"}));

    click(line);
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/r/0.9.6"}));
    click(line);  // the fields stay: the line can be clicked again
    EXPECT_EQ(opened.size(), 2u);
}

TEST_F(AppUpdateHub, AFailedCheckIsOneLogLineAndChangesNothing) {
    use_manifest(server.url("/missing"), "https://example.org/releases");
    HubHarness hub(sandbox.cfg);
    auto& app = hub.app();
    LogCapture log;
    ASSERT_TRUE(pump_until([&] { return log.contains("Update check failed: "); }, 15000));
    // A little more time after the first message, so that a second one would be counted below.
    pump_events(100);
    EXPECT_EQ(log.count("Update check failed: http_404"), 1u) << log.text();
    EXPECT_TRUE(app.widgets.lbl_app_version_latest->text().isEmpty());
    EXPECT_TRUE(app.update.update_latest_version.empty());
}

TEST_F(AppUpdateHub, AReleaseAddressThatIsNoWebPageIsNeverOpened) {
    use_manifest(server.url("/file-page"));
    HubHarness hub(sandbox.cfg);
    auto& app = hub.app();
    LogCapture log;
    ASSERT_TRUE(pump_until([&] { return server.targets().size() == 1; }, 15000));
    // The wait above ends when the request arrives, not when its answer has been handled. A
    // rejected answer leaves no visible sign to wait for, so a fixed time is given.
    pump_events(300);
    EXPECT_TRUE(app.update.update_release_url.empty());
    EXPECT_TRUE(app.widgets.lbl_app_version_latest->text().isEmpty());

    // Whatever else may have put an address there, the click opens web pages only.
    app.update.update_latest_version = "v0.9.6";
    // Set directly, past the handling of the manifest, so that the click's own check of the
    // address is what gets tested.
    app.update.update_release_url = "file:///etc/passwd";
    click(*app.widgets.lbl_app_version_latest);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(log.count("Failed to open update page: "), 1u);
}

TEST_F(AppUpdateHub, WithUpdatesOffOrNoAddressNothingIsAsked) {
    // The first pass has a working address but updates off, the second has updates on but an empty
    // address. Either one alone must keep the server's list empty.
    for (const bool enabled : {false, true}) {
        sandbox.cfg.PUBLIC_BUILD_CONFIG.updates_enabled = enabled;
        sandbox.cfg.PUBLIC_BUILD_CONFIG.update_manifest_url = enabled ? "" : server.url("/newer");
        HubHarness hub(sandbox.cfg);
        pump_events(900);  // past the start-up check
        EXPECT_TRUE(server.targets().empty()) << enabled;
        EXPECT_EQ(hub.app().widgets.lbl_app_version_current->text().toStdString(), "v0.9.5");
    }
}

TEST_F(AppUpdateHub, OneCheckPerRunAndNotDuringConstruction) {
    use_manifest(server.url("/newer"));
    HubHarness hub(sandbox.cfg);
    EXPECT_TRUE(server.targets().empty());
    // 200 ms short of the scheduled check, which leaves room for a slow machine.
    pump_events(400);
    EXPECT_TRUE(server.targets().empty());  // 600 ms after construction, not sooner
    ASSERT_TRUE(pump_until([&] { return !hub.app().update.update_release_url.empty(); }, 15000));
    // Longer than the 600 ms start delay, so a check that scheduled itself again at that interval
    // would show up as a second request.
    pump_events(700);
    EXPECT_EQ(server.targets().size(), 1u);
}

}  // namespace
