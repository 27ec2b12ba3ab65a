#pragma once
// The profile block and its edit dialog.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QPixmap>
#include <QPointer>

#include "app/hub/observable.h"

class QWidget;

namespace quelvar::app::state {

struct ProfileView {
    QPixmap profile_avatar_photo;
    QPixmap profile_avatar_ctk_image;
    std::vector<QPixmap> profile_medal_images;
    std::map<std::string, QPointer<QWidget>> profile_medal_tooltips;
    QPointer<QWidget> profile_edit_dialog;
    std::shared_ptr<Observable<std::string>> profile_edit_avatar_var;
    std::shared_ptr<Observable<std::string>> profile_edit_owner_token_var;
    std::map<std::string, QPixmap> profile_avatar_option_images;
    std::map<std::string, QPointer<QWidget>> profile_avatar_option_buttons;
};

}  // namespace quelvar::app::state
