#pragma once
// What the three roles of the fake world program share: the journal, reading the scenario
// without throwing, plain file access, signals taken synchronously, and starting programs.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

#include <nlohmann/json.hpp>

namespace quelvar::fake {

namespace fs = std::filesystem;
using json = nlohmann::json;
using Fact = nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;

inline constexpr std::string_view kAppId = "244210";

// Where the journal is and which role this process plays; set once, first thing.
void set_journal(const fs::path& path, std::string_view role);
// Appends {"role", "pid", "ppid", "event", details...} to the journal in one write.
void journal(std::string_view event, const Fact& details = Fact::object());
const fs::path& journal_path();

std::optional<std::string> read_bytes(const fs::path& path);  // a regular file's bytes
bool write_all(int fd, std::string_view bytes);
// Whole or not at all, as a reader polling the file expects: a temporary name, then a rename.
bool replace_file(const fs::path& path, std::string_view bytes);
bool append_file(const fs::path& path, std::string_view bytes);
std::string lower(std::string text);
std::string hex_of(std::string_view bytes);
bool valid_utf8(std::string_view bytes);
std::string sha256_hex(std::string_view bytes);
// A file as a fact: present or not, its exact bytes in hex, and as text when it is UTF-8.
Fact file_fact(const fs::path& path);

// The scenario: a missing member or one of the wrong type reads as the fallback.
const json& member(const json& object, std::string_view key);
std::int64_t number_of(const json& value, std::int64_t fallback);
std::string text_of(const json& value, std::string fallback = {});
std::optional<std::string> env_text(const char* name);

// Signals are taken synchronously: each role blocks the ones it serves (SIGTERM, SIGINT,
// SIGUSR1, SIGCHLD) and waits for them, with a deadline or without one, so a wait is where a
// close arrives. A signal sent while the role was busy stays pending and ends the next wait.
void block_served_signals();
int wait_signal(std::optional<std::chrono::milliseconds> timeout);  // the signal that came, or 0

// Started like a program of the game's world: our blocked signals are not passed on.
// -1 with `error` set when it could not be started.
pid_t start_program(const fs::path& program, const std::vector<std::string>& argv, const fs::path& working_dir,
                    const std::vector<std::string>& env, std::string& error);
// This process's environment with one variable set.
std::vector<std::string> environment_with(const std::string& name, const std::string& value);
fs::path own_executable(const char* argv0);
// Whether process `pid` runs from `program`, also after a newer copy was renamed over that file.
bool process_runs_program(pid_t pid, const fs::path& program);

// A test's stand-ins end with the test: one left running after the test crashed would keep the
// test's output open, and whoever reads that to its end would wait for as long as it runs.
// $QUELVAR_FAKE_ENDS_WITH names the test's process; this process ends when that one has (at
// once when it has already). Unset, as in the demo, a stand-in runs on as a player's would.
void end_with_the_named_process();

int run_game(const json& scenario, const fs::path& journal_folder, const std::vector<std::string>& argv);
int run_steam(const json& scenario, const fs::path& self, const std::vector<std::string>& arguments);
int run_content_manager(const json& scenario);

}  // namespace quelvar::fake
