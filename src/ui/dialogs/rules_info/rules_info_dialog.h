#pragma once
// The rules windows: the knockout mode's rules, what the custom content list is and what the
// online competition is. Each shows one marked-up text (the rules markup of ui/foundation/messagebox_markup.h) in a
// read-only text area as tall as the text laid out at its wrap width, so there is never a
// scroll bar, and a Close button. They differ only in their translation keys.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <QPointer>
#include <QString>

#include "config/competition_gate.h"
#include "config/constants.h"
#include "ui/dialogs/info_dialog/info_dialog.h"

class QTextEdit;

namespace quelvar::ui {
class Panel;
}

namespace quelvar::ui::rules_info {

// The nominal width of the text in logical pixels, and the body font's nominal pixel size.
inline constexpr int RULES_WIDTH = 800;
inline constexpr int BODY_FONT_SIZE = 17;

enum class RulesKind { knockout, custom_whitelist, competition };

struct RulesKeys {
    std::string_view title_key;
    std::string_view text_key;
    std::string_view competition_text_key;  // the text while the competition is built in; empty: text_key
};
const RulesKeys& rules_keys(RulesKind kind);
// The key of the text shown, for a build with or without the competition.
std::string_view rules_text_key(RulesKind kind, bool competition_mode_enabled);

// The body font's pixel size for a nominal size: it follows the asset scale and the monitor's
// DPI above 125 %, not the widget scale.
int body_font_pixels(int size = BODY_FONT_SIZE);
// Where the text wraps, in pixels: RULES_WIDTH by the same rule, never under 200.
int rules_wrap_width();

struct RulesInfoInputs {
    info::Translate tr;
    bool competition_mode_enabled = config::competition_enabled();
};

class RulesInfoDialog : public info::InfoDialog {
public:
    // The title, the rules text and the Close button in the current language. The window keeps
    // its place; its height follows a changed text.
    void refresh_localization();
    // Shows `text` (marked up) and fits the text area's height to it; the same text again is
    // not rebuilt, only fitted again.
    void set_rules_text(const QString& text);

    RulesKind kind() const { return kind_; }
    // The marked-up text last shown; empty before the first fill.
    const std::optional<QString>& rules_text_value() const { return rules_text_value_; }
    Panel* text_frame() const { return text_frame_; }
    QTextEdit* rules_text() const { return rules_text_; }
    QPushButton* close_button() const { return close_button_; }

protected:
    // Built whole, texted and hidden; the opener places and shows it.
    RulesInfoDialog(QWidget* root, RulesKind kind, RulesInfoInputs inputs, std::function<void()> on_closed);

private:
    void build();
    void fit_text_height();

    RulesKind kind_;
    RulesInfoInputs inputs_;
    std::optional<QString> rules_text_value_;
    Panel* text_frame_ = nullptr;
    QTextEdit* rules_text_ = nullptr;
    QPushButton* close_button_ = nullptr;
};

class KnockoutInfoDialog : public RulesInfoDialog {
public:
    KnockoutInfoDialog(QWidget* root, RulesInfoInputs inputs, std::function<void()> on_closed = {});
};

class CustomWhitelistInfoDialog : public RulesInfoDialog {
public:
    CustomWhitelistInfoDialog(QWidget* root, RulesInfoInputs inputs, std::function<void()> on_closed = {});
};

// The information buttons' actions: focus the open window of `open_dialog` when there is one,
// else build, place and show a new one and record it there. A window that cannot be opened
// leaves nothing behind, is logged ("Failed to open knockout info dialog: ...", "Failed to
// open custom whitelist info dialog: ...") and answers null.
KnockoutInfoDialog* open_knockout_info_dialog(QPointer<KnockoutInfoDialog>& open_dialog, QWidget* root,
                                              RulesInfoInputs inputs, std::function<void()> on_closed = {},
                                              const info::OpenStepHook& hook = {});
CustomWhitelistInfoDialog* open_custom_whitelist_info_dialog(QPointer<CustomWhitelistInfoDialog>& open_dialog,
                                                             QWidget* root, RulesInfoInputs inputs,
                                                             std::function<void()> on_closed = {},
                                                             const info::OpenStepHook& hook = {});

}  // namespace quelvar::ui::rules_info
