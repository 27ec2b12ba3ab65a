#pragma once
// The main window's profile panel: the avatar, the nickname, the YouTube channel title (shown
// only while there is one) and the strip of four insignia medals. It only shows what it is
// given; the application decides what that is. A left click on the avatar, the nickname or
// the channel line asks for the profile editor. Main thread only.
#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include <QFrame>
#include <QPixmap>
#include <QPointer>
#include <QString>

class QLabel;
class QVBoxLayout;

namespace quelvar::ui {
class ElidedLabel;
class Tooltip;
}  // namespace quelvar::ui

namespace quelvar::ui::profile {

// The strip's slots, left to right.
inline constexpr std::array<std::string_view, 4> MEDAL_SLOTS = {"academy", "high_stakes", "knockout", "achievements"};
// Unscaled logical pixels: the strip, one cell and the medal inside it.
inline constexpr int MEDAL_STRIP_WIDTH = 176;
inline constexpr int MEDAL_CELL = 44;
inline constexpr int MEDAL_SIZE = 40;
inline constexpr int AVATAR_SIZE = 100;

// Object names the click suites find the panel's parts by.
inline constexpr std::string_view PROFILE_BLOCK_NAME = "profile_block_frame";
inline constexpr std::string_view PROFILE_AVATAR_NAME = "lbl_profile_avatar";
inline constexpr std::string_view PROFILE_NICKNAME_NAME = "lbl_profile_nickname";
inline constexpr std::string_view PROFILE_CHANNEL_NAME = "lbl_profile_channel";
inline constexpr std::string_view PROFILE_MEDALS_NAME = "profile_medals_frame";

class ProfileBlock : public QFrame {
public:
    explicit ProfileBlock(QWidget* parent = nullptr);

    void set_avatar(const QPixmap& avatar);
    void set_nickname(const QString& nickname);
    // An empty title takes the channel line out of the panel; a title puts it back between
    // the nickname and the medals.
    void set_channel_title(const QString& title);
    // One slot's medal (a null image clears it) and its tooltip. The slot's tooltip is made on
    // the first call and only re-texted afterwards, unless it was destroyed meanwhile.
    void set_medal(std::string_view slot, const QPixmap& image, const QString& tooltip);
    void set_on_open_editor(std::function<void()> callback) { on_open_editor_ = std::move(callback); }
    // The hand cursor on the avatar, nickname and channel line says a click opens the editor;
    // while the editor cannot open they show the default cursor. Returns whether a cursor changed.
    bool set_editor_cursor(bool hand);

    QLabel* avatar_label() const { return avatar_; }
    // Past the panel's room the two lines show their text elided, the whole in a tooltip.
    QLabel* nickname_label() const;
    QLabel* channel_label() const;
    QFrame* medals_frame() const { return medals_; }
    bool channel_shown() const { return channel_shown_; }
    // Null for a slot the strip does not have.
    QLabel* medal_label(std::string_view slot) const;
    Tooltip* medal_tooltip(std::string_view slot) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The rounded panel behind the block, painted here rather than by a style sheet of its own,
    // which would put every child through the sheets' slow path.
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* layout_ = nullptr;
    QLabel* avatar_ = nullptr;
    ElidedLabel* nickname_ = nullptr;
    ElidedLabel* channel_ = nullptr;
    QFrame* medals_ = nullptr;
    bool channel_shown_ = false;
    std::map<std::string, QLabel*, std::less<>> medal_labels_;
    std::map<std::string, QPointer<Tooltip>, std::less<>> medal_tooltips_;
    std::function<void()> on_open_editor_;
};

}  // namespace quelvar::ui::profile
