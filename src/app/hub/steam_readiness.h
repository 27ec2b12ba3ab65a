#pragma once
// Whether Steam runs with a logged-in user, and the wait that wakes or starts it. The wait runs
// on worker threads for up to ~45 s, so it works on a copy of what it reads (the process
// enumeration and the registry stand-in), taken on the UI thread: a worker may run on after
// the application object has gone without reaching into it.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <QPointer>

#include "platform/process_list.h"

class QObject;

namespace quelvar::app {

class QuelvarApp;
class UiDispatcher;

struct SteamProbe {
    platform::ProcessFinder find_pids;  // empty: the /proc scan
    std::filesystem::path registry;     // the registry stand-in's file
};

// The application object's view of Steam, copied. UI thread.
SteamProbe make_steam_probe(const QuelvarApp& app);

namespace steam_readiness {

// Whether a process of that executable name runs. "steam.exe" also counts Linux's own Steam
// client. A failing enumeration is logged and counts as not running; never throws.
bool is_process_running(const platform::ProcessFinder& find_pids, std::string_view image_name);
// The Steam executable (the registry stand-in, then the usual install places), or empty.
std::string get_steam_exe_path(const SteamProbe& probe);
// A user id other than 0 under Steam's active process key.
bool is_steam_logged_in(const SteamProbe& probe);
// Steam runs, and only then: a user is logged in.
bool is_steam_ready(const SteamProbe& probe);
// Wakes Steam through its URL, starts its executable when that did not help, and waits up to
// `timeout` seconds for a logged-in user; `settle_delay` seconds more once it is there. The
// fixed waits follow the test time scale. Blocks: worker threads only. Never throws.
bool ensure_steam_ready(const SteamProbe& probe, double timeout = 40.0, double settle_delay = 3.0);

}  // namespace steam_readiness

// The way back from a worker to the application object: `step` runs on the UI thread through
// the dispatch queue, and is dropped when the application object is gone by then (its
// dispatcher and its timer context die with it). Made on the UI thread; posted from any.
class HubHandBack {
public:
    explicit HubHandBack(QuelvarApp& app, QObject* alive_token);
    void post(std::function<void(QuelvarApp&)> step) const;

private:
    std::weak_ptr<UiDispatcher> dispatch_;
    QPointer<QObject> alive_;
    QuelvarApp* app_;
};

}  // namespace quelvar::app
