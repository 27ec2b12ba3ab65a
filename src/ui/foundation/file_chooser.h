#pragma once
// The standard open and save file dialogs behind one seam, so that tests pick a file (or cancel)
// without a person at the dialog. Main thread only.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace quelvar::ui {

struct FileType {
    std::string label;    // "Quelvar save"
    std::string pattern;  // "*.qvsave"
};

struct FileRequest {
    enum class Mode { open, save };
    Mode mode = Mode::open;
    QWidget* parent = nullptr;
    std::string title;
    std::filesystem::path start_folder;
    std::string proposed_name;      // save only
    std::string default_extension;  // save only, with its dot: appended when the name has none
    std::vector<FileType> types;
};

// The chosen file; empty when the player cancelled.
std::filesystem::path choose_file(const FileRequest& request);

// Answers every request in place of the dialog while set; an empty function restores the dialog.
using FileChooser = std::function<std::filesystem::path(const FileRequest& request)>;
void set_file_chooser(FileChooser chooser);

}  // namespace quelvar::ui
