// Stands in for the program when a test starts "the program" and only wants to know how it
// was started: records its arguments, working folder, session, open descriptors and the
// Steam variables as JSON into the file named by RECORDER_OUTPUT, then exits 0. The record
// appears whole (written beside, then renamed), so a test may poll for it.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <unistd.h>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    const char* output = std::getenv("RECORDER_OUTPUT");
    if (!output || !*output) return 2;

    nlohmann::ordered_json record;
    record["argv"] = nlohmann::ordered_json::array();
    for (int i = 0; i < argc; ++i) record["argv"].push_back(argv[i]);
    std::error_code ec;
    record["cwd"] = fs::current_path(ec).string();
    record["pid"] = static_cast<long long>(::getpid());
    record["session_leader"] = ::getsid(0) == ::getpid();

    // Listing /proc/self/fd opens one descriptor of its own; it shows as a folder link.
    nlohmann::ordered_json fds = nlohmann::ordered_json::object();
    for (const auto& entry : fs::directory_iterator("/proc/self/fd", ec)) {
        std::error_code link_ec;
        const auto target = fs::read_symlink(entry.path(), link_ec);
        if (target == "/proc/" + std::to_string(::getpid()) + "/fd") continue;
        fds[entry.path().filename().string()] = link_ec ? std::string("?") : target.string();
    }
    record["fds"] = fds;
    for (const char* name : {"SteamAppId", "SteamGameId"}) {
        const char* value = std::getenv(name);
        record["env"][name] = value ? nlohmann::ordered_json(value) : nlohmann::ordered_json();
    }

    const std::string temp = std::string(output) + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << record.dump(2);
        if (!out) return 3;
    }
    fs::rename(temp, output, ec);
    return ec ? 4 : 0;
}
