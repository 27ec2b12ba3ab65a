#pragma once
// The one way the program hands an address to the desktop (the browser for web pages, Steam
// for steam:// links). Replaceable, so that tests record what would have been opened.
#include <functional>
#include <string>

namespace quelvar::platform {

// Returns whether the desktop accepted the address; it may throw on a failure of its own.
using UrlOpener = std::function<bool(const std::string& url)>;

// The desktop's opener: xdg-open, started detached.
bool open_with_desktop(const std::string& url);

// Installs `opener` (an empty one restores the desktop's) and returns the one it replaced.
UrlOpener set_url_opener(UrlOpener opener);

// Opens `url` with the installed opener.
bool open_url(const std::string& url);

}  // namespace quelvar::platform
