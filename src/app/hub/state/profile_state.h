#pragma once
// The profile block and its edit dialog, and the names one nickname change replaces.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QImage>
#include <QPixmap>
#include <QPointer>

#include "app/hub/channel_icon_pictures.h"
#include "app/hub/observable.h"
#include "services/profile/local_profile.h"

class QWidget;
class QAbstractButton;

namespace quelvar::ui::profile {
class ProfileBlock;
}

namespace quelvar::app::state {

struct ProfileView {
    // The main window's profile panel; absent until the window builds it.
    QPointer<ui::profile::ProfileBlock> profile_block_frame;
    QPixmap profile_avatar_ctk_image;
    // The strip's images, kept while shown.
    std::vector<QPixmap> profile_medal_images;
    // Drawings of the strip so far (for the tests: start-up draws it once).
    int medal_strip_renders = 0;
    // The shipped avatar file last decoded, with the identity of the file it was read from: the
    // panel's picture and the academy's photo of the same avatar come from one decoding.
    struct DecodedAvatar {
        std::string path;
        std::int64_t bytes = -1;
        std::int64_t modified_ns = -1;
        std::uint64_t inode = 0;
        QImage image;
    };
    mutable DecodedAvatar last_decoded_avatar;
    mutable int avatar_decodes = 0;
    // Channel icons decoded for the views, and the icon file the panel waits for (empty: none).
    ChannelIconPictures channel_icons;
    std::string channel_icon_awaited;
    // Registered by the academy and competition screens; each refreshes only while its screen
    // is the visible one. Empty slots are skipped.
    std::function<void()> refresh_visible_academy_progress_canvas;
    std::function<void()> refresh_visible_competition_leaderboard;

    // The open edit dialog and its selection; absent while no dialog is open.
    QPointer<QWidget> profile_edit_dialog;
    std::shared_ptr<Observable<std::string>> profile_edit_avatar_var;
    std::map<std::string, QPixmap> profile_avatar_option_images;
    std::map<std::string, QPointer<QAbstractButton>> profile_avatar_option_buttons;

    // The profile's own previous names during the last nickname synchronisation.
    std::optional<profile::ReplaceableNames> replaceable_names;
};

}  // namespace quelvar::app::state
