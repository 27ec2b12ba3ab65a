#pragma once
// What the direct launch tests share beside the launch world (fixtures/launch_box.h): recorders
// for the launch's callbacks that outlive the test's scope (the exit watcher is a detached
// thread), and a look at the journal and the snapshots.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "fixtures/fake_world.h"
#include "fixtures/launch_box.h"
#include "fixtures/temp_dir.h"
#include "fixtures/wait_clock.h"
#include "platform/child_process.h"
#include "services/ai_guard/isolation.h"
#include "services/session/direct_launcher.h"

namespace quelvar::testing::session {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ordered_json = nlohmann::ordered_json;

using quelvar::testing::kGeneralIni;
using quelvar::testing::kPlayerAssists;
using quelvar::testing::LaunchBox;

// A creation that returns only once the game it started has ended: the launcher's immediate
// look then finds it gone, as it does when the game hands itself to Steam at once.
inline platform::ChildSpawn spawn_and_wait_for_end(const fs::path& program, const std::vector<std::string>& argv,
                                                   const fs::path& working_dir,
                                                   const platform::Environment& environment) {
    platform::ChildSpawn spawned = platform::spawn_child(program, argv, working_dir, environment);
    if (spawned) std::ignore = spawned.process->wait_for(5s);
    return spawned;
}

// The callbacks of one launch, recorded from whichever thread calls them.
class Calls : public std::enable_shared_from_this<Calls> {
public:
    struct Exit {
        std::int64_t code = 0;
        bool race_active = false;  // what the launcher said while on_exit ran
        std::string assists;       // assists.ini as on_exit found it
        bool smart_ai_loaded = false;
        std::thread::id thread;
    };

    static std::shared_ptr<Calls> make() { return std::shared_ptr<Calls>(new Calls()); }

    quelvar::session::OnStarted on_started() {
        return [self = shared_from_this()](std::int64_t pid) {
            std::lock_guard lock(self->mutex_);
            self->started_.push_back({pid, std::this_thread::get_id()});
            self->changed_.notify_all();
        };
    }
    // `box` tells where the game's files are; the launcher is kept alive by the callback.
    quelvar::session::OnExit on_exit(std::shared_ptr<const quelvar::session::DirectLauncher> launcher,
                                     const LaunchBox& box) {
        const fs::path assists = box.world.cfg_dir() / "assists.ini";
        const fs::path smart_ai = box.world.game_folder() / "apps/lua/SmartAI/manifest.ini";
        return [self = shared_from_this(), launcher, assists, smart_ai](std::int64_t code) {
            Exit exit{code, launcher->is_race_active(), read_file(assists), fs::exists(smart_ai),
                      std::this_thread::get_id()};
            std::lock_guard lock(self->mutex_);
            self->exits_.push_back(std::move(exit));
            self->changed_.notify_all();
        };
    }

    // Waits for the first on_exit; nothing when it does not come in time.
    std::optional<Exit> wait_exit(std::chrono::milliseconds timeout = 8s) {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, timeout, [this] { return !exits_.empty(); })) return std::nullopt;
        return exits_.front();
    }
    bool wait_started(std::size_t count, std::chrono::milliseconds timeout = 5s) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return started_.size() >= count; });
    }
    std::size_t exit_count() const {
        std::lock_guard lock(mutex_);
        return exits_.size();
    }
    std::vector<std::pair<std::int64_t, std::thread::id>> started() const {
        std::lock_guard lock(mutex_);
        return started_;
    }

private:
    Calls() = default;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::pair<std::int64_t, std::thread::id>> started_;
    std::vector<Exit> exits_;
};

// The journal's last fact of the game's `event`; an empty object when there is none.
inline nlohmann::json last_game_fact(const FakeWorld& world, std::string_view event) {
    const auto facts = world.events("game", event);
    return facts.empty() ? nlohmann::json::object() : facts.back();
}

// Snapshots without race.ini, which every launch past its writing step leaves as the race's.
inline FileSnapshot without_race_ini(FileSnapshot snapshot) {
    snapshot.erase("cfg/race.ini");
    return snapshot;
}

template <class Predicate>
bool eventually(Predicate done, std::chrono::milliseconds timeout = 5s) {
    const WaitClock clock;
    while (!done()) {
        if (clock.passed(timeout)) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

}  // namespace quelvar::testing::session
