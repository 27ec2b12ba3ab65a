#pragma once
// A menu column filled as the window shows it (captions, a profile, one mode lit), for the
// menu's own tests and the pictures of the whole window.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QPixmap>

#include "ui/foundation/theme.h"
#include "ui/main_window/menu_column.h"
#include "ui/main_window/status_block.h"
#include "ui/profile/profile_block.h"

namespace quelvar::testing {

inline const std::vector<std::pair<std::string, std::string>>& menu_captions() {
    static const std::vector<std::pair<std::string, std::string>> captions = {
        {"academy", "Academy"},   {"tournament", "Tournament"},         {"high_stakes", "High Stakes"},
        {"knockout", "Knockout"}, {"achievements", "Achievements (4/42)"},
    };
    return captions;
}

inline ui::main_window::MenuButtonLook menu_look(const std::string& text, bool active, bool enabled = true) {
    namespace theme = ui::theme;
    ui::main_window::MenuButtonLook look;
    look.text = text;
    if (active) {
        look.fg_token = look.hover_token = std::string(theme::NAV_ACTIVE);
        look.text_token = std::string(theme::TEXT_ON_ACCENT);
    }
    look.enabled = enabled;
    return look;
}

inline ui::main_window::DifficultyView menu_difficulty(int index, bool enabled = true) {
    return {"Difficulty", {"Beginner", "Amateur", "Pro"}, index, enabled};
}

// `locked`: as under a spin, every control disabled and the profile without its hand cursor.
inline void fill_menu(ui::main_window::MenuColumn& column, const std::string& active, bool locked = false) {
    namespace theme = ui::theme;
    auto* block = new ui::profile::ProfileBlock();
    QPixmap avatar(theme::scale(100), theme::scale(100));
    avatar.fill(QColor(QString::fromLatin1(theme::AVATAR_PLACEHOLDER.data())));
    block->set_avatar(avatar);
    block->set_nickname(QStringLiteral("Ana Lu"));
    block->set_editor_cursor(!locked);
    column.set_profile_block(block);
    column.status_block()->set_current_version("v0.9.5");
    for (const auto& [mode, text] : menu_captions()) column.set_mode_button(mode, menu_look(text, mode == active, !locked));
    column.set_settings_button({"Settings", !locked});
    column.set_sync_button({"Sync content", !locked});
    column.set_difficulty(menu_difficulty(1, !locked));
}

}  // namespace quelvar::testing
