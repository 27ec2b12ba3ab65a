#pragma once
// The window shown when a race cannot start because Content Manager runs elevated while this
// program does not (it then cannot close Content Manager): restart this program as
// administrator, retry after closing Content Manager by hand, or cancel. It opens itself and
// returns at once; the outcome arrives through one of the two callbacks, after it has closed.
#include <functional>

#include "ui/dialogs/elevation/elevation_frame.h"

class QLabel;
class QPushButton;

namespace quelvar::ui::elevation {

class CmUacDialog : public ElevationDialogBase {
public:
    CmUacDialog(QWidget* parent, ElevationTexts texts, ElevationServices services,
                std::function<void()> on_success = {}, std::function<void()> on_cancel = {});

    QLabel* header_icon() const { return header_icon_; }
    QLabel* header_label() const { return header_label_; }
    QLabel* hint_label() const { return hint_label_; }
    QPushButton* restart_admin_button() const { return btn_restart_admin_; }
    QPushButton* retry_button() const { return btn_retry_; }
    QPushButton* cancel_button() const { return btn_cancel_; }

protected:
    void cancel() override;

private:
    void build_ui();
    void on_restart_admin();
    void on_retry();
    void on_success_complete();

    ElevationServices services_;
    std::function<void()> on_success_;
    std::function<void()> on_cancel_;
    QLabel* header_icon_ = nullptr;
    QLabel* header_label_ = nullptr;
    QLabel* hint_label_ = nullptr;
    QPushButton* btn_restart_admin_ = nullptr;
    QPushButton* btn_retry_ = nullptr;
    QPushButton* btn_cancel_ = nullptr;
};

}  // namespace quelvar::ui::elevation
