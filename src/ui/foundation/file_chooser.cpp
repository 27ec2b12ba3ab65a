/*
 * Turns a file request into a Qt open or save dialog and the answer into a path, unless an
 * installed chooser function answers instead.
 */
#include "ui/foundation/file_chooser.h"

#include <utility>

#include <QFileDialog>
#include <QString>
#include <QStringList>

namespace quelvar::ui {

namespace {

// Empty until set_file_chooser() fills it; an empty std::function tests false, so choose_file()
// goes on to the dialog.
FileChooser& chooser() {
    static FileChooser installed;
    return installed;
}

// Qt splits filters at ";;", so two types become "Quelvar save (*.qvsave);;Text (*.txt)".
QString filter_text(const std::vector<FileType>& types) {
    QStringList filters;
    for (const auto& type : types) {
        filters << QString::fromStdString(type.label) + " (" + QString::fromStdString(type.pattern) + ")";
    }
    return filters.join(";;");
}

}  // namespace

std::filesystem::path choose_file(const FileRequest& request) {
    if (chooser()) return chooser()(request);
    const QString title = QString::fromStdString(request.title);
    const QString filters = filter_text(request.types);
    if (request.mode == FileRequest::Mode::open) {
        const QString start = QString::fromStdString(request.start_folder.string());
        const QString chosen = QFileDialog::getOpenFileName(request.parent, title, start, filters);
        return chosen.isEmpty() ? std::filesystem::path() : std::filesystem::path(chosen.toStdString());
    }
    const QString start = QString::fromStdString((request.start_folder / request.proposed_name).string());
    QString chosen = QFileDialog::getSaveFileName(request.parent, title, start, filters);
    if (chosen.isEmpty()) return {};
    std::filesystem::path path(chosen.toStdString());
    // Only a name with no extension at all is completed: with ".qvsave", "run" becomes
    // "run.qvsave" while "run.txt" stays.
    if (!request.default_extension.empty() && path.extension().empty()) path += request.default_extension;
    return path;
}

void set_file_chooser(FileChooser installed) { chooser() = std::move(installed); }

}  // namespace quelvar::ui
