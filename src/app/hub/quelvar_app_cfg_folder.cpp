// The game's configuration folder: found among the candidates, remembered in the settings,
// cached during the start-up steps that ask for it repeatedly, and asked for when it cannot be
// found and the caller allows a question.
#include <QFileDialog>
#include <QMainWindow>
#include <QString>

#include "app/hub/quelvar_app.h"
#include "config/config.h"
#include "services/race_config/cfg_folder.h"
#include "ui/foundation/messagebox.h"
#include "ui/foundation/messagebox_markup.h"

namespace quelvar::app {

namespace fs = std::filesystem;

namespace {

// The saved folder of a settings record; nothing when it is missing, empty or not a text.
std::optional<std::string> saved_cfg_dir(const ordered_json& settings) {
    // Settings that are not a JSON object count as having no saved folder, so callers need no
    // check of their own.
    if (!settings.is_object()) return std::nullopt;
    const auto it = settings.find("assetto_corsa_cfg_dir");
    // The type test must come before the read: get<std::string>() throws on a number or null. An
    // empty text is treated like a missing key, so a returned value is never empty.
    if (it == settings.end() || !it->is_string() || it->get<std::string>().empty()) return std::nullopt;
    return it->get<std::string>();
}

// Uses the choose_folder hook when one is set and opens the Qt dialog otherwise. An empty path
// means that no folder was chosen.
fs::path ask_for_folder(QuelvarApp& app, const std::string& title, const fs::path& start_folder) {
    if (app.weather.choose_folder) return app.weather.choose_folder(title, start_folder);
    const QString chosen = QFileDialog::getExistingDirectory(app.threads.root.data(), QString::fromStdString(title),
                                                             QString::fromStdString(start_folder.string()));
    return chosen.isEmpty() ? fs::path() : fs::path(chosen.toStdString());
}

}  // namespace

// Tries the start-up cache, then the candidate search, and only then, if allowed, the question to
// the player. A folder found by the search is written to the settings when it differs from the
// saved one; prompt_for_race_ini_path saves its own answer.
std::optional<fs::path> QuelvarApp::find_assetto_corsa_cfg_dir(bool prompt_if_missing) {
    // Only a found folder is kept, so after a miss the next call searches again even while the
    // cache is active. wire_and_load switches the cache on around its two weather steps and
    // empties it afterwards, so later calls search afresh.
    if (startup._ac_cfg_dir_cache_active && startup._ac_cfg_dir_cache) return startup._ac_cfg_dir_cache;

    const std::optional<std::string> saved = saved_cfg_dir(load_app_settings());
    // The game folder lets a Proton prefix beside it count among the candidates.
    const std::optional<fs::path> found = race_config::find_assetto_corsa_cfg_dir(saved, cfg_->AC_PATH);
    if (found) {
        log_event("Assetto Corsa cfg folder selected: " + found->string());
        if (startup._ac_cfg_dir_cache_active) startup._ac_cfg_dir_cache = found;
        // Skips the settings write when the saved text already equals the result. With nothing
        // saved, or with an empty text, the found folder is stored.
        if (!saved || *saved != found->string()) {
            ordered_json loaded = load_app_settings();
            loaded["assetto_corsa_cfg_dir"] = found->string();
            loaded.erase("assetto_corsa_documents_dir");
            if (save_app_settings(loaded)) log_event("Saved Assetto Corsa cfg path: " + found->string());
        }
        return found;
    }

    log_event("Assetto Corsa cfg folder was not found automatically");
    if (!prompt_if_missing) return std::nullopt;
    const std::optional<fs::path> race_ini = prompt_for_race_ini_path();
    if (!race_ini) return std::nullopt;
    // The prompt returns the cfg folder joined with race.ini, so the parent is the folder itself.
    return race_ini->parent_path();
}

// Only the folder is looked up; whether the named file exists in it is left to the caller.
std::optional<fs::path> QuelvarApp::find_assetto_corsa_cfg_file(std::string_view filename, bool prompt_if_missing) {
    const std::optional<fs::path> folder = find_assetto_corsa_cfg_dir(prompt_if_missing);
    if (!folder) return std::nullopt;
    return *folder / filename;
}

std::optional<fs::path> QuelvarApp::find_race_ini(bool prompt_if_missing) {
    return find_assetto_corsa_cfg_file("race.ini", prompt_if_missing);
}

// Passes false, so a missing folder gives nothing here and never opens a dialog.
std::optional<fs::path> QuelvarApp::find_assists_ini() { return find_assetto_corsa_cfg_file("assists.ini", false); }

// Explains the problem, asks for a folder, and saves it only once race.ini is seen in the
// normalized folder. Cancelling or a wrong choice returns nothing and leaves the settings
// untouched.
std::optional<fs::path> QuelvarApp::prompt_for_race_ini_path() {
    QWidget* parent = threads.root.data();
    ui::showinfo(tr("msgbox_race_ini_missing_title"), tr("msgbox_race_ini_missing"), parent);
    const fs::path chosen =
        ask_for_folder(*this, tr("dialog_select_ac_documents_title"), cfg_->get_default_user_file_dialog_dir());
    if (chosen.empty()) return std::nullopt;

    const std::optional<fs::path> cfg_dir = normalize_manual_assetto_corsa_dir(chosen.string());
    std::error_code ec;
    // With the error code passed, a path that cannot be examined counts as a missing file instead
    // of throwing.
    if (!cfg_dir || !fs::exists(*cfg_dir / "race.ini", ec)) {
        ui::showerror(tr("msgbox_error_title"),
                      tr("msgbox_race_ini_still_missing",
                         {{"selected_path", ui::markup::escape_markup(std::string_view(chosen.string()))}}),
                      parent);
        return std::nullopt;
    }
    ordered_json loaded = load_app_settings();
    // A string key cannot be set on an array or a plain value, so such a document is replaced by
    // an empty object first.
    if (!loaded.is_object()) loaded = ordered_json::object();
    loaded["assetto_corsa_cfg_dir"] = cfg_dir->string();
    if (save_app_settings(loaded)) log_event("Saved Assetto Corsa cfg path: " + cfg_dir->string());
    return *cfg_dir / "race.ini";
}

std::vector<fs::path> QuelvarApp::get_assetto_corsa_cfg_candidates() const {
    return race_config::get_assetto_corsa_cfg_candidates(saved_cfg_dir(load_app_settings()), cfg_->AC_PATH);
}

// Keeps the order of the folder candidates and does not test whether each race.ini exists.
std::vector<fs::path> QuelvarApp::get_race_ini_candidates() const {
    std::vector<fs::path> out;
    for (const auto& folder : get_assetto_corsa_cfg_candidates()) out.push_back(folder / "race.ini");
    return out;
}

std::optional<fs::path> QuelvarApp::normalize_assetto_corsa_cfg_dir(const std::string& selected_path) const {
    return race_config::normalize_assetto_corsa_cfg_dir(selected_path);
}

std::optional<fs::path> QuelvarApp::normalize_manual_assetto_corsa_dir(const std::string& selected_path) const {
    return race_config::normalize_manual_assetto_corsa_dir(selected_path);
}

}  // namespace quelvar::app
