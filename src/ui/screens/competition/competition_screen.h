#pragma once
// The competition screen: the channel line with its reset, the status line, the finished result
// and the submission tracked for it with Submit, Refresh, History (and, in a developer build,
// the test-result button), the view and spin-mode switches, and the leaderboard's status line
// over its table (rank, picture, name, points, restarts, time, the trusted toggle, watch and
// report). It shows the sections it is given and reports clicks through callbacks; it cannot
// see the hub. Whether Submit, Refresh, the reset and the test-result button can be pressed is
// the hub's to set: the sections never touch it. Main thread only.
#include <functional>
#include <string>
#include <vector>

#include <QFrame>

#include "ui/screens/competition/competition_view.h"
#include "ui/screens/competition/leaderboard_table.h"

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace quelvar::ui {
class ElidedLabel;
}

namespace quelvar::ui::competition_screen {

struct Callbacks {
    std::function<void()> submit;
    std::function<void()> refresh;
    std::function<void()> history;
    std::function<void()> generate_test;
    std::function<void()> reset_channel;
    std::function<void(const std::string& id)> view;
    std::function<void(const std::string& id)> mode;
    // A row's controls, by the row's position among the shown rows.
    std::function<void(int row)> trust;
    std::function<void(int row)> watch;
    std::function<void(int row)> report;
};

class CompetitionScreen : public QFrame {
public:
    // `dev_tools` builds the test-result button.
    CompetitionScreen(QWidget* parent, bool dev_tools);
    ~CompetitionScreen() override;

    void set_callbacks(Callbacks callbacks) { callbacks_ = std::move(callbacks); }

    // The sections; each answers whether it wrote anything.
    bool set_user(const UserView& view);
    bool set_status(const std::string& text);
    bool set_submission(const SubmissionView& view);
    bool set_switches(const SwitchesView& view);
    bool set_leaderboard_status(const std::string& text);
    bool set_table(const TableView& view);
    // Every section.
    bool set_view(const CompetitionView& view);

    const CompetitionView& view() const { return view_; }
    int shown_rows() const;
    // The side a row's picture is drawn at, in device pixels.
    int avatar_pixels() const;
    // The table of rows, and where a row's part is drawn in its viewport once the row is
    // scrolled into view (empty for a control the row does not offer): what a click or a look
    // at the pixels aims at.
    LeaderboardTable* rows_table() const { return table_; }
    QRect row_part_rect(int row, RowPart part);

private:
    void build_header(QWidget* body);
    void build_switch(QHBoxLayout* into, std::vector<QPushButton*>& buttons);
    bool fill_switch(std::vector<QPushButton*>& buttons, QHBoxLayout* layout, const std::vector<SwitchOption>& options,
                     const std::string& selected, bool views);

    Callbacks callbacks_;
    CompetitionView view_;
    bool dev_tools_ = false;
    ElidedLabel* user_ = nullptr;
    ElidedLabel* ban_ = nullptr;
    QPushButton* reset_ = nullptr;
    ElidedLabel* status_ = nullptr;
    QLabel* summary_ = nullptr;
    QLabel* submission_ = nullptr;
    QPushButton* submit_ = nullptr;
    QPushButton* refresh_ = nullptr;
    QPushButton* history_ = nullptr;
    QPushButton* generate_test_ = nullptr;
    QHBoxLayout* views_layout_ = nullptr;
    QHBoxLayout* modes_layout_ = nullptr;
    std::vector<QPushButton*> view_buttons_;
    std::vector<QPushButton*> mode_buttons_;
    QLabel* leaderboard_status_ = nullptr;
    LeaderboardTable* table_ = nullptr;
};

}  // namespace quelvar::ui::competition_screen
