/*
 * Sends an address to a replaceable opener, or to xdg-open when none is installed. The installed
 * opener is shared state behind a mutex.
 */
#include "platform/url_opener.h"

#include <mutex>
#include <utility>

#include <QProcess>
#include <QString>
#include <QStringList>

namespace quelvar::platform {
namespace {

std::mutex g_mutex;
UrlOpener g_opener;

}  // namespace

bool open_with_desktop(const std::string& url) {
    // Detached: the browser outlives us and never becomes our zombie.
    return QProcess::startDetached(QStringLiteral("xdg-open"), QStringList{QString::fromStdString(url)});
}

UrlOpener set_url_opener(UrlOpener opener) {
    std::lock_guard lock(g_mutex);
    return std::exchange(g_opener, std::move(opener));
}

bool open_url(const std::string& url) {
    UrlOpener opener;
    {
        std::lock_guard lock(g_mutex);
        // Copied so that the call runs after unlocking: an opener may itself call set_url_opener()
        // without deadlock.
        opener = g_opener;
    }
    return opener ? opener(url) : open_with_desktop(url);
}

}  // namespace quelvar::platform
