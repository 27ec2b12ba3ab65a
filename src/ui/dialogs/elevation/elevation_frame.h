#pragma once
// What the two elevation dialogs (Content Manager, Steam) share: how they reach the environment
// service, their translator with its own fallback table, the markup each of them renders, the
// read-only message box that grows to fit its text, placement and the single way they close.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <QDialog>
#include <QString>

class QTextEdit;

namespace quelvar::ui::elevation {

// Never narrower than this (logical pixels, scaled when used); the message box wraps inside it.
inline constexpr int DIALOG_WIDTH = 540;

// The environment service as the dialogs call it. Handed in so that a dialog never knows how
// the checks are made; tests give fakes. Empty members count as "cannot".
struct ElevationServices {
    // True while Content Manager runs elevated and this program does not.
    std::function<bool()> check_cm_uac_mismatch;
    // "none" or "steam".
    std::function<std::string()> get_uac_mismatch_type;
    // Reports "closing" and "starting" through `status`; true once Steam runs again, unelevated.
    // Runs on a worker thread.
    using StatusCallback = std::function<void(const std::string& stage)>;
    std::function<bool(double timeout_s, double check_interval_s, const StatusCallback& status)> restart_steam_cleanly;
    // True when an elevated copy was started (the program then closes through its regular path,
    // not from here); false when it was refused or cannot be done on this system.
    std::function<bool(bool exit_on_success)> relaunch_quelvar_as_admin;
    // Starts a named detached worker; empty: a plain detached thread.
    std::function<void(const std::string& name, std::function<void()> fn)> spawn_worker;
};

// Where texts come from: the application's translator (empty without an application), then
// "localization.json" in `base_dir` under `locale`, then under "en", then the key itself.
struct ElevationTexts {
    std::function<std::string(const std::string& key)> app_tr;
    std::string locale = "en";
    std::filesystem::path base_dir;
};

// The key's text, or the key itself when nobody has one.
std::string translate(const ElevationTexts& texts, const std::string& key);
// Forgets the fallback tables read so far (tests that write a new file).
void forget_fallback_localization();

enum class MarkupDialect {
    content_manager,  // <b>, <accent>, and <br>, <br/>, <br /> as line breaks
    steam,            // <b>, <i>, <accent>, <accent_bold>, and <bullet/> (or <bullet>) as "• "
};
enum class RunStyle { plain, bold, italic, accent, accent_bold, bullet };
struct MarkupRun {
    QString text;
    RunStyle style = RunStyle::plain;
    bool operator==(const MarkupRun&) const = default;
};
// The runs of a marked-up text in order, empty ones left out. An element ends at the first
// closing tag of its kind; its inner text is never parsed again. Anything else, an opening tag
// without its closing tag included, stays as written.
std::vector<MarkupRun> parse_elevation_markup(const QString& text, MarkupDialect dialect);

// The pixel size of the message box's font for a nominal size: it follows the asset and OS
// scale but not the widget scale (halves to even, never below 1).
int text_font_pixels(int size);

class ElevationDialogBase : public QDialog {
public:
    QTextEdit* message_text() const { return message_text_; }
    // The marked-up text last rendered.
    const QString& current_text() const { return current_text_; }
    // True once the dialog has closed; it is deleted soon after.
    bool closed() const { return closed_; }

    void reject() override;

protected:
    ElevationDialogBase(QWidget* parent, ElevationTexts texts, MarkupDialect dialect);

    std::string tr_key(const std::string& key) const;
    // The translation, or `english` when there is none.
    QString tr_or(const std::string& key, const char* english) const;

    QTextEdit* make_message_box(QWidget* parent);
    // Renders `text` into the message box and fits the box's height to it. The same text again
    // leaves the content alone.
    void set_rich_text(const QString& text);
    // Fixes the size to the content (never under the minimum width) and keeps the position.
    void fit_size();
    // Sizes, centres over the parent (or the screen), shows modally and takes the focus.
    void open_centred();
    // Hides and schedules the deletion; the caller runs its callback afterwards.
    void close_dialog();

    // Escape, the title bar's close button and every Cancel button.
    virtual void cancel() = 0;

    void closeEvent(QCloseEvent* event) override;

private:
    void fit_text_height();

    ElevationTexts texts_;
    MarkupDialect dialect_;
    QTextEdit* message_text_ = nullptr;
    QString current_text_;
    bool closed_ = false;
};

// Runs a caller's callback after the dialog has gone; whatever it throws is dropped.
void run_callback(const std::function<void()>& callback);

QString qs(const std::string& text);

}  // namespace quelvar::ui::elevation
