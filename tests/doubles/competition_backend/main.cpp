// The competition backend's stand-in as its own program, for trying a flag-ON build by hand:
//   quelvar-competition-backend [--port N] [--key KEY] [--config FILE]
// It prints its address, writes a public build configuration pointing at itself when --config
// is given, and serves until interrupted. Moderation through the /__control routes (README).
#include <pthread.h>
#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "stand_in_backend.h"

int main(int argc, char** argv) {
    int port = 0;
    std::string key = quelvar::testing::StandInBackend::DEFAULT_KEY;
    std::string config_file;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--port") port = std::atoi(argv[i + 1]);
        else if (flag == "--key") key = argv[i + 1];
        else if (flag == "--config") config_file = argv[i + 1];
        else {
            std::cerr << "unknown option " << flag << "\n";
            return 2;
        }
    }
    // The server's threads inherit the blocked signals; the main thread waits for them itself.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    quelvar::testing::StandInBackend backend(key, "127.0.0.1", port, true);
    if (backend.port() <= 0) {
        std::cerr << "cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    if (!config_file.empty()) {
        nlohmann::ordered_json config = {
            {"supabase", {{"url", backend.url()}, {"publishable_key", key}}},
            {"youtube_proxy", {{"enabled", true}}},
        };
        std::ofstream(config_file) << config.dump(2) << "\n";
    }
    std::cout << backend.url() << std::endl;
    int received = 0;
    sigwait(&stop_signals, &received);
    backend.stop();
    return 0;
}
