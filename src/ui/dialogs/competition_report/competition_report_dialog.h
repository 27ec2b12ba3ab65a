#pragma once
// The report window of a leaderboard record: an introduction, the reason menu (each row with its
// tooltip), the stage menu with its hint, and Send / Cancel. It shows the view record it is given
// (the options, what is chosen, whether the stage menu can be used) and reports every pick and
// click through its callbacks; values set by code report nothing. Send can always be pressed: a
// report that lacks a choice is answered with a box that says which. Closing it (title bar,
// Escape, Cancel) is only reported. Main thread only.
#include <functional>
#include <map>

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QPushButton;

namespace quelvar::ui {
class Dropdown;
}

namespace quelvar::ui::competition_report {

inline constexpr const char* DIALOG_NAME = "competition_report_dialog";
inline constexpr const char* INTRO_LABEL = "competition_report_intro";
inline constexpr const char* REASON_MENU = "competition_report_reason_menu";
inline constexpr const char* STAGE_MENU = "competition_report_stage_menu";
inline constexpr const char* HINT_LABEL = "competition_report_stage_hint";
inline constexpr const char* SEND_BUTTON = "competition_report_send";
inline constexpr const char* CANCEL_BUTTON = "competition_report_cancel";

// Unscaled: the wrap width of the two texts and the menus' width.
inline constexpr int TEXT_WIDTH = 420;
inline constexpr int MENU_WIDTH = 210;

struct Texts {
    QString title, intro, reason_label, stage_label, hint, cancel, send;
    bool operator==(const Texts&) const = default;
};

struct ReportView {
    Texts texts;
    QStringList reason_labels;  // in the order offered
    std::map<QString, QString> reason_tooltips;  // by label
    QStringList stage_labels;
    QString reason;  // the label chosen; empty: none yet
    QString stage;
    bool stage_enabled = true;
    bool operator==(const ReportView&) const = default;
};

struct Callbacks {
    std::function<void(const QString& label)> reason;
    std::function<void(const QString& label)> stage;
    std::function<void()> send;
    std::function<void()> close;
};

class CompetitionReportDialog : public QDialog {
public:
    explicit CompetitionReportDialog(QWidget* parent);
    ~CompetitionReportDialog() override;

    void set_callbacks(Callbacks callbacks) { callbacks_ = std::move(callbacks); }
    void set_view(const ReportView& view);
    // Sized to its content, centred over `root`, shown modal, the reason menu focused.
    void place_and_show(QWidget* root);

    const ReportView& view() const { return view_; }
    Dropdown* reason_menu() const { return reason_menu_; }
    Dropdown* stage_menu() const { return stage_menu_; }
    QPushButton* send_button() const { return send_button_; }
    QPushButton* cancel_button() const { return cancel_button_; }

protected:
    void closeEvent(class QCloseEvent* event) override;
    void reject() override;

private:
    Callbacks callbacks_;
    ReportView view_;
    QLabel* intro_ = nullptr;
    QLabel* reason_label_ = nullptr;
    Dropdown* reason_menu_ = nullptr;
    QLabel* stage_label_ = nullptr;
    Dropdown* stage_menu_ = nullptr;
    QLabel* hint_ = nullptr;
    QPushButton* send_button_ = nullptr;
    QPushButton* cancel_button_ = nullptr;
};

}  // namespace quelvar::ui::competition_report
