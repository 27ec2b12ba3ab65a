// The update check against a real HTTP server on the loopback interface: version arithmetic,
// the request address, and the manifest variants a server can answer with.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "fixtures/manifest_server.h"
#include "services/net/update_check.h"

namespace {

namespace net = quelvar::net;
using nlohmann::ordered_json;
using quelvar::testing::ManifestServer;

// Takes the update check from plain text work up to real transfers. The version, address and
// decision functions are called directly with tables of input and expected output. The fetch tests
// run fetch_manifest against a ManifestServer on the loopback interface, and the manifests that
// arrive go on to decide_update, so both halves are checked together. Where a redirect may lead is
// checked with a second listener, ConnectionWitness, whose count shows whether the client really
// connected.
TEST(AppUpdateVersions, PartsOfAVersionText) {
    // Leading blanks and v's go first, which is why "v" leaves no parts while "rc" leaves one.
    // Each part between dots then keeps only its digits: "3-beta4" becomes 34, and a part without
    // digits becomes 0. A number too large for 64 bits stops at UINT64_MAX.
    const std::vector<std::pair<std::string, std::vector<std::uint64_t>>> cases = {
        {"v1.2.3", {1, 2, 3}},
        {"  V2.0 ", {2, 0}},
        {"1.2.3-beta4", {1, 2, 34}},
        {"1..2", {1, 0, 2}},
        {"rc", {0}},
        {"007.10", {7, 10}},
        {"vv1", {1}},
        {"v", {}},
        {"", {}},
        {"  ", {}},
        {"1.", {1, 0}},
        {"99999999999999999999999", {UINT64_MAX}},
    };
    for (const auto& [text, parts] : cases) EXPECT_EQ(net::normalize_version_parts(text), parts) << text;
}

TEST(AppUpdateVersions, NewerAndOlder) {
    struct Case {
        const char* candidate;
        const char* current;
        bool newer;
        bool older;
    };
    // Parts compare as numbers, so 10 is above 9, and missing parts count as 0, so 1.2 equals
    // 1.2.0 but is below 1.2.0.1. An empty candidate is neither newer nor older, although zeros in
    // its place would be older than v0.9.5. An empty current version does count as zeros: "1.0" is
    // newer than it and "0" is not.
    const std::vector<Case> cases = {
        {"v1.2.10", "v1.2.9", true, false}, {"1.2", "1.2.0", false, false}, {"1.2.0.1", "1.2", true, false},
        {"v0.9.5", "v0.9.5", false, false}, {"", "v0.9.5", false, false},   {"1.0", "", true, false},
        {"1.2", "1.10", false, true},       {"1.2.0", "1.2", false, false}, {"v0.9.6", "v0.9.5", true, false},
        {"0.9.4", "v0.9.5", false, true},   {"0", "", false, false},        {"", "", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(net::is_version_newer(c.candidate, c.current), c.newer) << c.candidate << " vs " << c.current;
        EXPECT_EQ(net::is_version_older(c.candidate, c.current), c.older) << c.candidate << " vs " << c.current;
    }
}

TEST(AppUpdateAddress, TheNonceReplacesItsOldSelfAndTheQueryIsFormEncoded) {
    // The query is taken apart and written anew: %20 turns into +, a bare flag gains its =, and
    // empty pairs vanish. Every cacheNonce is dropped and the new one added last, ahead of the
    // fragment. The name is matched by case, so cachenonce stays. %zz is no valid escape, so its
    // percent sign is itself encoded as %25. The path is left as given, even with a blank in it.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"https://u.example/m.json?x=a%20b&cacheNonce=5&flag#top",
         "https://u.example/m.json?x=a+b&flag=&cacheNonce=1700000000#top"},
        {"https://u.example/m.json", "https://u.example/m.json?cacheNonce=1700000000"},
        {"https://u.example/m.json?", "https://u.example/m.json?cacheNonce=1700000000"},
        {"https://u.example/a b/m.json?k=%E2%9C%93&&v=1+2",
         "https://u.example/a b/m.json?k=%E2%9C%93&v=1+2&cacheNonce=1700000000"},
        {"https://u.example/m?cachenonce=1&cacheNonce=2&cacheNonce",
         "https://u.example/m?cachenonce=1&cacheNonce=1700000000"},
        {"https://u.example/m?odd=%zz&t=x~y_z.-", "https://u.example/m?odd=%25zz&t=x~y_z.-&cacheNonce=1700000000"},
    };
    for (const auto& [given, expected] : cases) {
        EXPECT_EQ(net::manifest_request_url(given, 1700000000).value_or("<none>"), expected) << given;
    }
    EXPECT_FALSE(net::manifest_request_url("", 1).has_value());
}

TEST(AppUpdateAddress, OnlyWebAddressesGoToTheBrowser) {
    // An address passes with the scheme http or https, in any case, and a host after it. A missing
    // host or a blank inside the host is refused.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"https://example.org/releases/v1", true},
        {"HTTP://example.org", true},
        {"http://127.0.0.1:8080/x", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https:///nohost", false},
        {"steam://run/244210", false},
        {"example.org/page", false},
        {"", false},
        {"ftp://example.org/x", false},
        {"https://exa mple.org", false},
    };
    for (const auto& [address, ok] : cases) EXPECT_EQ(net::is_web_address(address), ok) << address;
}

TEST(AppUpdateDecide, WhatTheStatusBlockAnnounces) {
    struct Case {
        const char* what;
        const char* manifest;
        const char* configured_page;
        // An empty announcement, written {} in the rows, means that there is nothing to announce.
        net::UpdateAnnouncement expected;
    };
    const char* newer =
        R"({"channels": {"paid": {"latest_version": " v0.9.6 ", "release_url": " https://ex.org/0.9.6 "}}})";
    // An announcement needs a version newer than v0.9.5 in the "paid" channel and a page that is a
    // web address. The manifest's page comes first; when it is missing, blank or no web address,
    // the configured page is tried by the same rule. If neither will do, even a newer version
    // stays unannounced. A version stored as a number is read as its text, so 1 becomes "1".
    const std::vector<Case> cases = {
        {"newer with its page", newer, "", {"v0.9.6", "https://ex.org/0.9.6"}},
        {"same version",
         R"({"channels": {"paid": {"latest_version": "0.9.5", "release_url": "https://ex.org"}}})",
         "",
         {}},
        {"older", R"({"channels": {"paid": {"latest_version": "v0.9.4", "release_url": "https://ex.org"}}})", "", {}},
        {"newer without a page", R"({"channels": {"paid": {"latest_version": "v0.9.6"}}})", "", {}},
        {"newer, the configured page",
         R"({"channels": {"paid": {"latest_version": "v0.9.6", "release_url": " "}}})",
         "https://conf.example/releases",
         {"v0.9.6", "https://conf.example/releases"}},
        {"another channel only", R"({"channels": {"free": {"latest_version": "v9"}}})", "https://conf.example", {}},
        {"channels not a record", R"({"channels": [1]})", "https://conf.example", {}},
        {"entry not a record", R"({"channels": {"paid": "v9"}})", "https://conf.example", {}},
        {"not a record at all", R"([1, 2])", "https://conf.example", {}},
        {"a number as version",
         R"({"channels": {"paid": {"latest_version": 1, "release_url": "https://ex.org"}}})",
         "",
         {"1", "https://ex.org"}},
        {"a local file as page",
         R"({"channels": {"paid": {"latest_version": "v1", "release_url": "file:///etc/passwd"}}})",
         "",
         {}},
        {"a local file as page, the configured one instead",
         R"({"channels": {"paid": {"latest_version": "v1", "release_url": "file:///etc/passwd"}}})",
         "https://conf.example",
         {"v1", "https://conf.example"}},
        {"a configured page that is no web address",
         R"({"channels": {"paid": {"latest_version": "v1"}}})",
         "mailto:x@y",
         {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(net::decide_update(ordered_json::parse(c.manifest), "paid", "v0.9.5", c.configured_page), c.expected)
            << c.what;
    }
}

TEST(AppUpdateFetch, ManifestVariants) {
    ManifestServer server;
    struct Case {
        const char* path;
        bool success;
        const char* error_part;  // for failures
        net::UpdateAnnouncement announced;
    };
    // Success only means that a manifest was read: /same and /other-channel succeed and still
    // announce nothing. The size limit in the /huge row is 1024 * 1024 bytes.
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
        {"/deep", false, "parse error", {}},
        {"/moved", true, "", {"v0.9.6", "https://example.org/r/0.9.6"}},
    };
    for (const auto& c : cases) {
        const net::FetchOutcome outcome = net::fetch_manifest(server.url(c.path));
        EXPECT_EQ(outcome.success, c.success) << c.path << ": " << outcome.error;
        if (c.success) {
            EXPECT_EQ(net::decide_update(outcome.manifest, "paid", "v0.9.5", ""), c.announced) << c.path;
        } else {
            // Only a part of the message is compared, so the words around it may differ.
            EXPECT_NE(outcome.error.find(c.error_part), std::string::npos) << c.path << ": " << outcome.error;
        }
    }
    // The table looks for "http_404" somewhere in the text; here it has to be the whole error.
    EXPECT_EQ(net::fetch_manifest(server.url("/missing")).error, "http_404");
    for (const auto& accept : server.accept_headers()) EXPECT_EQ(accept, "application/json");
}

TEST(AppUpdateFetch, AnHttpsRequestIsRedirectedOnlyToHttps) {
    struct Case {
        const char* url;
        const char* protocols;
    };
    // A request that starts on https may not be led down to plain http, while one that starts on
    // http may go to either. The scheme is recognised in any case.
    for (const Case& c :
         {Case{"https://example.org/manifest.json", "https"}, Case{"HTTPS://example.org/manifest.json", "https"},
          Case{"http://127.0.0.1:8080/manifest.json", "http,https"},
          Case{"HTTP://example.org/manifest.json", "http,https"}}) {
        // Both sides are C strings, so EXPECT_STREQ compares their characters; EXPECT_EQ would
        // compare the pointers.
        EXPECT_STREQ(net::redirect_protocols_for(c.url), c.protocols) << c.url;
    }
}

// A loopback port that counts the connections made to it, each closed at once unanswered.
class ConnectionWitness {
public:
    // Binding with port 0 lets the system choose a free port, which getsockname then reports. The
    // socket is listening and port_ is set before the thread starts, so a client can connect as
    // soon as the constructor returns. If a step fails, no thread is started and port_ stays 0.
    ConnectionWitness() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(fd_, 4) != 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            // A constructor cannot use the ASSERT macros, which return from the function, so the
            // failure is recorded and the constructor left by hand.
            ADD_FAILURE() << "cannot listen on the loopback interface";
            return;
        }
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] {
            while (!stop_) {
                pollfd watch{fd_, POLLIN, 0};
                // The wait ends after 20 ms at the latest so that the loop looks at stop_ again.
                // Blocking in accept4 instead would leave the destructor waiting in join.
                if (::poll(&watch, 1, 20) <= 0) continue;
                const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
                if (client < 0) continue;
                // Counting comes before closing: a client that sees its connection end can rely on
                // being in the count already.
                ++connections_;
                ::close(client);
            }
        });
    }
    // The thread has to be joined before the descriptor is closed, or it could go on polling a
    // number the system has meanwhile given to something else. After a failed constructor there is
    // no thread to join, and perhaps no descriptor.
    ~ConnectionWitness() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    // The thread holds this object's address and the destructor closes fd_, so the object must
    // stay the only one of its kind.
    ConnectionWitness(const ConnectionWitness&) = delete;
    ConnectionWitness& operator=(const ConnectionWitness&) = delete;

    int port() const { return port_; }
    int connections() const { return connections_; }

private:
    int fd_ = -1;
    int port_ = 0;
    // The flag and the count are atomic because the test's thread and the witness thread both use
    // them.
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::thread thread_;
};

TEST(AppUpdateFetch, APlainRequestFollowsRedirectsToHttpAndHttpsOnly) {
    ManifestServer server;
    ConnectionWitness witness;
    struct Case {
        const char* scheme;
        bool followed;
    };
    for (const Case& c : {Case{"https", true}, Case{"http", true}, Case{"ftp", false}}) {
        SCOPED_TRACE(c.scheme);
        const std::string to = std::string(c.scheme) + "://127.0.0.1:" + std::to_string(witness.port()) + "/m.json";
        // The witness never answers: a followed redirect fails too, but only after connecting.
        const int before = witness.connections();
        // The server takes the redirect's target from the query, so one path serves all three
        // schemes.
        const net::FetchOutcome outcome = net::fetch_manifest(server.url("/redirect?to=" + to));
        EXPECT_FALSE(outcome.success);
        // The witness lives through all the cases and its count adds up, so only the growth since
        // `before` is compared: 0 to 1 for https, 1 to 2 for http, and still 2 after ftp.
        EXPECT_EQ(witness.connections() - before, c.followed ? 1 : 0) << outcome.error;
    }
}

TEST(AppUpdateFetch, NetworkFailuresKeepCurlsWords) {
    // A port that was just free: bound, never listened on, closed again.
    int port = 0;
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port in `address` is 0, so the system picks one. As listen is never called, a
        // connection to it is refused at once and the test has no timeout to wait for.
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        socklen_t length = sizeof address;
        ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
        port = ntohs(address.sin_port);
        ::close(fd);
    }
    const auto outcome = net::fetch_manifest("http://127.0.0.1:" + std::to_string(port) + "/m.json");
    EXPECT_FALSE(outcome.success);
    EXPECT_NE(outcome.error.find("Connection refused"), std::string::npos) << outcome.error;
    // An address without a scheme is the caller's mistake and throws, unlike a network failure,
    // which comes back as an outcome.
    EXPECT_THROW(net::fetch_manifest("no-scheme-here"), std::invalid_argument);
}

TEST(AppUpdateFetch, AnHttpLibraryThatCannotBeLoadedIsAFailedFetch) {
    ManifestServer server;
    struct Case {
        const char* library;
        const char* why;  // in the dynamic loader's words
    };
    // The two names fail at different steps: the first library cannot be opened, while the second
    // is expected to open but lacks curl's functions, so the symbol lookup fails.
    for (const Case& c : {Case{"libquelvar-no-curl.so.4", "libquelvar-no-curl.so.4: cannot open shared object"},
                          Case{"libz.so.1", "undefined symbol: curl_global_init"}}) {
        SCOPED_TRACE(c.library);
        // The second request gets the answer the first load found.
        for (int request = 0; request < 2; ++request) {
            const net::FetchOutcome outcome = net::fetch_manifest(server.url("/newer"), c.library);
            EXPECT_FALSE(outcome.success);
            // rfind with position 0 can only match at the very start, which makes this a test for
            // the prefix.
            EXPECT_EQ(outcome.error.rfind("cannot load the HTTP library: ", 0), 0u) << outcome.error;
            EXPECT_NE(outcome.error.find(c.why), std::string::npos) << outcome.error;
        }
    }
    // None of the four attempts may have sent a request, as loading the library comes before any
    // traffic.
    EXPECT_TRUE(server.targets().empty());
    // The failed names take nothing away from the library the program uses.
    EXPECT_TRUE(net::fetch_manifest(server.url("/newer")).success);
}

}  // namespace
