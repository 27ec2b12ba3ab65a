#pragma once
// The main window's own state: the start-up cover, whether the first display was answered, and
// the status block's widgets the shell reads.
#include <QPointer>

class QFrame;
class QLabel;
class QWidget;

namespace quelvar::app::state {

struct MainWindow {
    bool _root_initial_map_handled = false;
    QPointer<QWidget> startup_cover;
};

struct MainWindowWidgets {
    QPointer<QFrame> app_status_frame;
    QPointer<QLabel> lbl_app_version_current;
    QPointer<QLabel> lbl_app_version_latest;
};

}  // namespace quelvar::app::state
