#pragma once
// What every window of the program wears: the application icon, on every top-level window
// and at every size the desktop asks for.
//
// Top-level windows are built hidden and shown by their creator once built and placed
// (center_dialog_over_root, or the window's own centring): Qt maps nothing before show(), so
// no window is ever seen at a default size or position. Never show a window from its
// constructor. The title bar's colours belong to the window manager here.
#include <filesystem>
#include <string_view>

#include <QIcon>
#include <QPointer>
#include <QSize>
#include <QWidget>

namespace quelvar::ui {

inline constexpr std::string_view APP_ICON_FILE = "app_icon.png";

// The icon in the assets folder of the installed configuration.
std::filesystem::path default_app_icon_path();

// The icon from a picture file, with the sizes desktops ask for rendered from it smoothly;
// a null icon when the file is missing or not a picture.
QIcon load_app_icon(const std::filesystem::path& icon_path);

// The same icon, its sizes rendered only once one is first asked for (by the platform as it
// makes a window, say); a null icon when the file is missing or its header is not a picture's.
QIcon deferred_app_icon(const std::filesystem::path& icon_path);

// Gives one window the icon. A missing file logs "Window icon file does not exist: <path>"
// and leaves the window as it was; an unreadable one is logged too. Returns whether it was set.
bool apply_window_icon(QWidget& window, const std::filesystem::path& icon_path);

// Once per process (needs the QApplication): every window without an icon of its own shows
// the application icon from then on. Returns whether this call installed it.
bool install_window_chrome(const std::filesystem::path& icon_path);

// Gives the top-level `window` one size for good: it cannot be resized, and it offers no maximize
// button, which could only do nothing. Its other title-bar buttons stay. Call it before the window
// is shown: a change of window flags hides a shown window.
void fix_window_size(QWidget& window, QSize size);

// Focus for a widget that may have been destroyed meanwhile: nothing happens then.
void safe_focus(const QPointer<QWidget>& widget);

}  // namespace quelvar::ui
