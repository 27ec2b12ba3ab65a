#pragma once
// What the competition screen shows: one record in sections, each built by the presenter from
// the hub's state and handed over when that section is refreshed. Texts are ready to show;
// colours are theme tokens. The screen compares each part with what it shows and writes only
// what differs.
#include <string>
#include <vector>

#include <QPixmap>

#include "ui/foundation/theme.h"

namespace quelvar::ui::competition_screen {

// The channel line and the reset beside it.
struct UserView {
    std::string text;
    std::string reset_text;
    bool reset_visible = false;  // only a linked channel can be unlinked
    std::string ban_text;        // the channel's ban, once told; empty: no line
    bool operator==(const UserView&) const = default;
};

// The finished result that may be submitted, the submission tracked for it, and the buttons
// that act on them.
struct SubmissionView {
    std::string summary;
    std::string submission;
    std::string submission_colour = std::string(theme::MUTED_TEXT);
    std::string submit_text;
    std::string refresh_text;
    std::string history_text;
    bool history_visible = false;
    std::string generate_test_text;  // shown only in a build with the developer controls
    bool operator==(const SubmissionView&) const = default;
};

// One button of a switch.
struct SwitchOption {
    std::string id;
    std::string label;
    bool operator==(const SwitchOption&) const = default;
};

struct SwitchesView {
    std::vector<SwitchOption> views;
    std::string view;
    std::vector<SwitchOption> modes;
    std::string mode;
    bool operator==(const SwitchesView&) const = default;
};

// One shown leaderboard row. The picture is named by `avatar_key`: a row whose key is unchanged
// keeps the picture it shows.
struct RowView {
    std::string rank;
    std::string name;
    std::string tag;  // the own pending row's mark beside the name; empty on other rows
    std::string score;
    std::string restarts;
    std::string time;
    std::string trusted_mark;  // empty: no toggle (the player's own rows)
    std::string watch_text;    // empty: no watch control
    std::string report_text;   // empty: no report control
    std::string fill = std::string(theme::ROW_NORMAL);
    std::string avatar_key;
    QPixmap avatar;
    bool operator==(const RowView& other) const {
        return rank == other.rank && name == other.name && tag == other.tag && score == other.score &&
               restarts == other.restarts && time == other.time && trusted_mark == other.trusted_mark &&
               watch_text == other.watch_text && report_text == other.report_text && fill == other.fill &&
               avatar_key == other.avatar_key;
    }
};

struct TableView {
    // "#", the picture's column (blank), name, points, restarts, time, and the three controls'.
    std::vector<std::string> headers;
    std::vector<RowView> rows;
    std::string empty_text;  // shown in place of the rows when there are none
    bool operator==(const TableView&) const = default;
};

struct CompetitionView {
    UserView user;
    std::string status;
    SubmissionView submission;
    SwitchesView switches;
    std::string leaderboard_status;
    TableView table;
    bool operator==(const CompetitionView&) const = default;
};

}  // namespace quelvar::ui::competition_screen
