// The update check against a real HTTP server on the loopback interface: version arithmetic,
// the request address, the manifest variants a server can answer with, and the update line.
#include <gtest/gtest.h>

#include <httplib.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QLabel>
#include <QMouseEvent>
#include <QRegularExpression>

#include "app/update_check.h"
#include "platform/url_opener.h"
#include "unit/app/app_test_support.h"

namespace {

namespace update = quelvar::app::update;
using nlohmann::ordered_json;
using namespace quelvar::testing::app;

// Each dot-separated piece keeps only its digits, joined together, so the last piece of
// "1.2.3-beta4" becomes 34. A piece without digits counts as 0, as in "1..2" and "rc", while blank
// text or a lone "v" gives no parts at all. A number too large for 64 bits is held at UINT64_MAX
// instead of wrapping.
TEST(AppUpdateVersions, PartsOfAVersionText) {
    const std::vector<std::pair<std::string, std::vector<std::uint64_t>>> cases = {
        {"v1.2.3", {1, 2, 3}}, {"  V2.0 ", {2, 0}},    {"1.2.3-beta4", {1, 2, 34}}, {"1..2", {1, 0, 2}},
        {"rc", {0}},           {"007.10", {7, 10}},    {"vv1", {1}},                {"v", {}},
        {"", {}},              {"  ", {}},             {"1.", {1, 0}},              {"99999999999999999999999", {UINT64_MAX}},
    };
    for (const auto& [text, parts] : cases) EXPECT_EQ(update::normalize_version_parts(text), parts) << text;
}

TEST(AppUpdateVersions, NewerAndOlder) {
    struct Case {
        const char* candidate;
        const char* current;
        bool newer;
        bool older;
    };
    const std::vector<Case> cases = {
        {"v1.2.10", "v1.2.9", true, false}, {"1.2", "1.2.0", false, false},  {"1.2.0.1", "1.2", true, false},
        {"v0.9.5", "v0.9.5", false, false}, {"", "v0.9.5", false, false},    {"1.0", "", true, false},
        {"1.2", "1.10", false, true},       {"1.2.0", "1.2", false, false},  {"v0.9.6", "v0.9.5", true, false},
        {"0.9.4", "v0.9.5", false, true},   {"0", "", false, false},         {"", "", false, false},
    };
    // Both predicates run on the same pair because one is not the negation of the other: equal
    // versions and an empty candidate must give false twice.
    for (const auto& c : cases) {
        EXPECT_EQ(update::is_version_newer(c.candidate, c.current), c.newer) << c.candidate << " vs " << c.current;
        EXPECT_EQ(update::is_version_older(c.candidate, c.current), c.older) << c.candidate << " vs " << c.current;
    }
}

TEST(AppUpdateAddress, TheNonceReplacesItsOldSelfAndTheQueryIsFormEncoded) {
    // The query is decoded and encoded again, which is why %20 turns into a plus, a bare "flag"
    // gains an equals sign and the empty pair in "&&" disappears. "%zz" is no valid escape, so its
    // percent sign is itself encoded as %25. The path stays untouched, even with a space in it.
    // Only the exact spelling cacheNonce is removed, however often it occurs; "cachenonce"
    // survives. The new nonce goes last in the query but before the fragment.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"https://u.example/m.json?x=a%20b&cacheNonce=5&flag#top", "https://u.example/m.json?x=a+b&flag=&cacheNonce=1700000000#top"},
        {"https://u.example/m.json", "https://u.example/m.json?cacheNonce=1700000000"},
        {"https://u.example/m.json?", "https://u.example/m.json?cacheNonce=1700000000"},
        {"https://u.example/a b/m.json?k=%E2%9C%93&&v=1+2", "https://u.example/a b/m.json?k=%E2%9C%93&v=1+2&cacheNonce=1700000000"},
        {"https://u.example/m?cachenonce=1&cacheNonce=2&cacheNonce", "https://u.example/m?cachenonce=1&cacheNonce=1700000000"},
        {"https://u.example/m?odd=%zz&t=x~y_z.-", "https://u.example/m?odd=%25zz&t=x~y_z.-&cacheNonce=1700000000"},
    };
    for (const auto& [given, expected] : cases) {
        EXPECT_EQ(update::manifest_request_url(given, 1700000000).value_or("<none>"), expected) << given;
    }
    // An empty address yields no value, not an address made of the nonce alone.
    EXPECT_FALSE(update::manifest_request_url("", 1).has_value());
}

TEST(AppUpdateAddress, OnlyWebAddressesGoToTheBrowser) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"https://example.org/releases/v1", true}, {"HTTP://example.org", true},   {"http://127.0.0.1:8080/x", true},
        {"file:///etc/passwd", false},             {"javascript:alert(1)", false}, {"https:///nohost", false},
        {"steam://run/244210", false},             {"example.org/page", false},    {"", false},
        {"ftp://example.org/x", false},            {"https://exa mple.org", false},
    };
    for (const auto& [address, ok] : cases) EXPECT_EQ(update::is_web_address(address), ok) << address;
}

TEST(AppUpdateDecide, WhatTheStatusBlockAnnounces) {
    struct Case {
        const char* what;
        const char* manifest;
        const char* configured_page;
        update::UpdateAnnouncement expected;
    };
    // The blanks around both values are deliberate: the announcement expected for this manifest
    // holds them trimmed.
    const char* newer = R"({"channels": {"paid": {"latest_version": " v0.9.6 ", "release_url": " https://ex.org/0.9.6 "}}})";
    // An announcement needs a newer version and a usable page together. The manifest's own page is
    // taken first; when it is absent, blank or no web address, the configured page stands in,
    // provided that one is a web address. Otherwise the result is empty even for a newer version.
    // Records of the wrong shape also give an empty result instead of throwing, and a numeric
    // version 1 is read as the text "1".
    const std::vector<Case> cases = {
        {"newer with its page", newer, "", {"v0.9.6", "https://ex.org/0.9.6"}},
        {"same version", R"({"channels": {"paid": {"latest_version": "0.9.5", "release_url": "https://ex.org"}}})", "", {}},
        {"older", R"({"channels": {"paid": {"latest_version": "v0.9.4", "release_url": "https://ex.org"}}})", "", {}},
        {"newer without a page", R"({"channels": {"paid": {"latest_version": "v0.9.6"}}})", "", {}},
        {"newer, the configured page", R"({"channels": {"paid": {"latest_version": "v0.9.6", "release_url": " "}}})",
         "https://conf.example/releases", {"v0.9.6", "https://conf.example/releases"}},
        {"another channel only", R"({"channels": {"free": {"latest_version": "v9"}}})", "https://conf.example", {}},
        {"channels not a record", R"({"channels": [1]})", "https://conf.example", {}},
        {"entry not a record", R"({"channels": {"paid": "v9"}})", "https://conf.example", {}},
        {"not a record at all", R"([1, 2])", "https://conf.example", {}},
        {"a number as version", R"({"channels": {"paid": {"latest_version": 1, "release_url": "https://ex.org"}}})", "",
         {"1", "https://ex.org"}},
        {"a local file as page", R"({"channels": {"paid": {"latest_version": "v1", "release_url": "file:///etc/passwd"}}})",
         "", {}},
        {"a local file as page, the configured one instead",
         R"({"channels": {"paid": {"latest_version": "v1", "release_url": "file:///etc/passwd"}}})", "https://conf.example",
         {"v1", "https://conf.example"}},
        {"a configured page that is no web address", R"({"channels": {"paid": {"latest_version": "v1"}}})", "mailto:x@y", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(update::decide_update(ordered_json::parse(c.manifest), "paid", "v0.9.5", c.configured_page), c.expected)
            << c.what;
    }
}

// A manifest server on 127.0.0.1 with one route per variant; it records what it was asked.
class ManifestServer {
public:
    // The routes and the logger are registered before the listening thread starts, so no request
    // can meet a half-built server.
    ManifestServer() {
        // The returned handler captures the body by value, since it runs long after the
        // constructor's local strings are gone.
        const auto json = [](const std::string& body) {
            return [body](const httplib::Request&, httplib::Response& res) { res.set_content(body, "application/json"); };
        };
        const std::string newer = R"({"channels": {"paid": {"latest_version": "v0.9.6", "release_url": "https://example.org/r/0.9.6"}}})";
        // httplib calls the logger from its own worker threads while the test thread reads the
        // lists, hence the lock. A followed redirect leaves two entries, one for each request.
        server_.set_logger([this](const httplib::Request& req, const httplib::Response&) {
            std::lock_guard lock(mutex_);
            accept_headers_.push_back(req.get_header_value("Accept"));
            targets_.push_back(req.target);
        });
        server_.Get("/newer", json(newer));
        server_.Get("/same", json(R"({"channels": {"paid": {"latest_version": "v0.9.5", "release_url": "https://example.org"}}})"));
        server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("not here", "text/plain");
        });
        server_.Get("/empty", json(""));
        // The manifest behind the mark is the valid one from "/newer", so the three leading bytes
        // alone decide the outcome.
        server_.Get("/bom", json("\xEF\xBB\xBF" + newer));
        server_.Get("/blank", json("  \n"));
        server_.Get("/other-channel", json(R"({"channels": {"free": {"latest_version": "v9.0.0", "release_url": "https://example.org"}}})"));
        // The padding is 1100 * 1024 = 1126400 bytes, above the limit of 1048576. The text is
        // otherwise well-formed JSON, so only its size can make the fetch fail.
        server_.Get("/huge", json(R"({"channels": {}, "padding": ")" + std::string(1100 * 1024, 'x') + "\"}"));
        server_.Get("/file-page", json(R"({"channels": {"paid": {"latest_version": "v0.9.6", "release_url": "file:///etc/passwd"}}})"));
        // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 is a plain "(" and no continuation byte,
        // so the body is invalid although its JSON structure is complete.
        server_.Get("/not-utf8", json("{\"channels\": \"\xC3\x28\"}"));
        server_.Get("/malformed", json(R"({"channels": )"));
        server_.Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/newer"); });
        // Binding happens here and not in the thread, so the port is known, and connections can be
        // made to it, once the constructor returns. The system picks the port, which lets several
        // servers exist side by side.
        port_ = server_.bind_to_any_port("127.0.0.1");
        // listen_after_bind blocks until the server is stopped, so it needs a thread of its own.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~ManifestServer() {
        // Stopping comes first because it makes the listening call return; joining before that
        // would wait forever. The join cannot be left out either, since destroying a joinable
        // std::thread ends the program.
        server_.stop();
        thread_.join();
    }

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    // Returns a copy made under the lock, so the caller can go through it while further requests
    // are being recorded.
    std::vector<std::string> accept_headers() const {
        std::lock_guard lock(mutex_);
        return accept_headers_;
    }
    std::vector<std::string> targets() const {
        std::lock_guard lock(mutex_);
        return targets_;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    // Mutable so that the const readers can lock it. It guards both lists below.
    mutable std::mutex mutex_;
    std::vector<std::string> accept_headers_;
    std::vector<std::string> targets_;
};

TEST(AppUpdateFetch, ManifestVariants) {
    ManifestServer server;
    struct Case {
        const char* path;
        bool success;
        const char* error_part;  // for failures
        update::UpdateAnnouncement announced;
    };
    // Success means that the manifest was fetched and could be read, not that there is an update:
    // "/same", "/other-channel" and "/file-page" succeed and announce nothing. A body of zero
    // bytes also counts as success, whereas one of mere whitespace is a parse error.
    const std::vector<Case> cases = {
        {"/newer", true, "", {"v0.9.6", "https://example.org/r/0.9.6"}},
        {"/same", true, "", {}},
        {"/missing", false, "http_404", {}},
        {"/empty", true, "", {}},
        {"/bom", false, "byte-order mark", {}},
        {"/blank", false, "parse error", {}},
        {"/other-channel", true, "", {}},
        {"/huge", false, "larger than 1048576 bytes", {}},
        {"/file-page", true, "", {}},
        {"/not-utf8", false, "not valid UTF-8", {}},
        {"/malformed", false, "parse error", {}},
        {"/moved", true, "", {"v0.9.6", "https://example.org/r/0.9.6"}},
    };
    for (const auto& c : cases) {
        const update::FetchOutcome outcome = update::fetch_manifest(server.url(c.path));
        EXPECT_EQ(outcome.success, c.success) << c.path << ": " << outcome.error;
        if (c.success) {
            // The fetched manifest goes through the same decision as in the hub, with no
            // configured page to fall back on, so "/file-page" has nothing to offer.
            EXPECT_EQ(update::decide_update(outcome.manifest, "paid", "v0.9.5", ""), c.announced) << c.path;
        } else {
            EXPECT_NE(outcome.error.find(c.error_part), std::string::npos) << c.path << ": " << outcome.error;
        }
    }
    // The loop looks for a fragment of the message only; here the whole text must match, with
    // nothing around it.
    EXPECT_EQ(update::fetch_manifest(server.url("/missing")).error, "http_404");
    // This covers the request that follows the redirect from "/moved" as well, so the header has
    // to survive it.
    for (const auto& accept : server.accept_headers()) EXPECT_EQ(accept, "application/json");
}

TEST(AppUpdateFetch, NetworkFailuresKeepCurlsWords) {
    // A port that was just free: bound, never listened on, closed again.
    int port = 0;
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        // Zero initialisation leaves the port at 0, which asks the system to choose a free one
        // when binding.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        socklen_t length = sizeof address;
        // Reads back the port that the system chose; it is in network byte order until ntohs
        // converts it.
        ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
        port = ntohs(address.sin_port);
        ::close(fd);
    }
    const auto outcome = update::fetch_manifest("http://127.0.0.1:" + std::to_string(port) + "/m.json");
    EXPECT_FALSE(outcome.success);
    EXPECT_NE(outcome.error.find("Connection refused"), std::string::npos) << outcome.error;
    // An address without a scheme is a caller's mistake and throws, unlike a network failure,
    // which comes back as an unsuccessful outcome.
    EXPECT_THROW(update::fetch_manifest("no-scheme-here"), std::invalid_argument);
}

// Gives each test its own sandbox, manifest server and list of opened addresses. A test fills in
// the build configuration first and then constructs the hub, whose start-up check runs while the
// test pumps events. Clicks end in the recording opener, so no browser is started.
class AppUpdateHub : public ::testing::Test {
protected:
    void SetUp() override {
        clear_locale_env(env);
        sandbox.write_localization(R"({"en": {"update_available": "A new version is out"}})");
        write_file(sandbox.settings_file(), R"({"locale": "en"})");
        // The replacement captures this fixture, so it must not stay installed beyond the test;
        // the opener it displaces is kept for TearDown. Returning true reports the address as
        // opened.
        previous_opener = quelvar::platform::set_url_opener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override { quelvar::platform::set_url_opener(previous_opener); }

    // Call this before building the hub, which schedules its check on construction. The channel
    // matches the "paid" entry in the served manifests; "/other-channel" has no such entry.
    void use_manifest(const std::string& url, const std::string& release_page = {}) {
        sandbox.cfg.PUBLIC_BUILD_CONFIG.updates_enabled = true;
        sandbox.cfg.PUBLIC_BUILD_CONFIG.update_manifest_url = url;
        sandbox.cfg.PUBLIC_BUILD_CONFIG.release_page_url = release_page;
        sandbox.cfg.PUBLIC_BUILD_CONFIG.build_channel = "paid";
    }
    static void click(QLabel& label) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), label.mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        // At the time of a release the left button is no longer held, so the set of pressed
        // buttons is empty here, unlike in the press.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), label.mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        // sendEvent delivers synchronously, so a test can check the effect of a click straight
        // after this helper returns.
        QCoreApplication::sendEvent(&label, &press);
        QCoreApplication::sendEvent(&label, &release);
    }
    static void write_file(const std::filesystem::path& path, const std::string& bytes) {
        quelvar::testing::write_file(path, bytes);
    }

    ScopedEnv env;
    AppSandbox sandbox;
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
    EXPECT_EQ(line.text().toStdString(), "A new version is out");
    EXPECT_EQ(app.update.update_latest_version, "v0.9.6");
    EXPECT_EQ(line.cursor().shape(), Qt::PointingHandCursor);
    ASSERT_TRUE(app.widgets.app_status_frame);
    EXPECT_FALSE(quelvar::testing::save_to_gallery(*app.widgets.app_status_frame, "app_update_line").empty());

    const auto targets = server.targets();
    ASSERT_EQ(targets.size(), 1u);
    // The old nonce 5 is replaced by one of at least ten digits, as seconds since 1970 have. The
    // fragment is missing because it is not sent to a server.
    const QRegularExpression expected(R"(^/newer\?x=a\+b&flag=&cacheNonce=\d{10,}$)");
    EXPECT_TRUE(expected.match(QString::fromStdString(targets[0])).hasMatch()) << targets[0];
    EXPECT_EQ(server.accept_headers(), (std::vector<std::string>{"application/json"}));

    click(line);
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/r/0.9.6"}));
    click(line);  // the fields stay: the line can be clicked again
    EXPECT_EQ(opened.size(), 2u);
}

TEST_F(AppUpdateHub, AFailedCheckIsOneLogLineAndChangesNothing) {
    // A valid release page is configured, so the line can stay empty only because the check
    // failed, not for want of a page.
    use_manifest(server.url("/missing"), "https://example.org/releases");
    HubHarness hub(sandbox.cfg);
    auto& app = hub.app();
    LogCapture log;
    ASSERT_TRUE(pump_until([&] { return log.contains("Update check failed: "); }, 15000));
    // Pumping goes on after the first message so that a second one would have time to appear and
    // spoil the count.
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
    // Nothing visible changes in this case, so the server's record is the only sign that the check
    // ran. The extra pumping afterwards gives the answer time to reach the hub.
    ASSERT_TRUE(pump_until([&] { return server.targets().size() == 1; }, 15000));
    pump_events(300);
    EXPECT_TRUE(app.update.update_release_url.empty());
    EXPECT_TRUE(app.widgets.lbl_app_version_latest->text().isEmpty());

    // Whatever else may have put an address there, the click opens web pages only.
    app.update.update_latest_version = "v0.9.6";
    // Written straight into the fields, past the decision that would have dropped it, to show that
    // the click handler checks the address itself and logs its refusal.
    app.update.update_release_url = "file:///etc/passwd";
    click(*app.widgets.lbl_app_version_latest);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(log.count("Failed to open update page: "), 1u);
}

TEST_F(AppUpdateHub, WithUpdatesOffOrNoAddressNothingIsAsked) {
    // Each pass removes one of the two conditions: first updates are off with a good address, then
    // they are on with an empty one.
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
    pump_events(400);
    EXPECT_TRUE(server.targets().empty());  // 600 ms after construction, not sooner
    ASSERT_TRUE(pump_until([&] { return !hub.app().update.update_release_url.empty(); }, 15000));
    // Longer than the 600 ms start-up delay, so a check that scheduled itself again at that
    // interval would show up as a second request.
    pump_events(700);
    EXPECT_EQ(server.targets().size(), 1u);
}

}  // namespace
