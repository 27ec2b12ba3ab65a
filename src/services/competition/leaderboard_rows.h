#pragma once
// Which leaderboard rows the table shows and how it marks them: the player's trusted channels
// (the list and its file), the two views, the player's own pending row placed in the ranking,
// and the trusted mark of a row.
#include <functional>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quelvar::competition {

using ordered_json = nlohmann::ordered_json;

inline constexpr std::string_view TRUSTED_MARK = "\u2611";
inline constexpr std::string_view UNTRUSTED_MARK = "\u2610";

// Listed under exactly that id (untrimmed) and marked trusted; an empty id never is.
bool is_competition_channel_trusted(const ordered_json& trusted_channels, std::string_view channel_id);
// The same answers for a whole board: the list gathered once, so that each of thousands of rows
// asks without going through the channels a player trusted one by one.
class TrustedChannelIds {
public:
    explicit TrustedChannelIds(const ordered_json& trusted_channels);
    bool contains(std::string_view channel_id) const;

private:
    std::set<std::string, std::less<>> ids_;
};
// The list after a toggle: trusting keeps a known title over an empty one, the first trust time
// and the channel's place; a new channel goes to the end. `now_text` is the local time in ISO
// form to the second. An empty id changes nothing.
ordered_json set_competition_channel_trusted(const ordered_json& trusted_channels, std::string_view channel_id,
                                             std::string_view channel_title, bool trusted, std::string_view now_text);
// {"version": 1, "channels": ...}: the file, and the bundle's member, hold this.
ordered_json trusted_channels_document(const ordered_json& trusted_channels);

// What the row choice reads from the hub.
struct VisibleRecordsInput {
    std::string view;               // "all" or "trusted"
    ordered_json public_records;    // the board on show, best first
    ordered_json trusted_channels;  // channel id -> entry
    std::string own_channel_id;     // the player's known channel, empty when none
    std::string own_channel_title;
    ordered_json tracked_submission;  // of the board's preset and spin mode, or null
    std::string preset_id;            // the competition's preset
    std::string spin_mode;            // of the board on show
    ordered_json public_avatar;       // the player's public avatar metadata
};
// The player's pending submission as a row of the board, marked "is_local_pending".
ordered_json build_local_pending_row(const VisibleRecordsInput& in);
// "all": every row as loaded. "trusted": the rows of trusted channels and the player's own,
// with a pending submission of this board in place of the player's row, ranked by score, then
// restarts, then time; on a tie the pending row comes last.
ordered_json get_visible_competition_records(const VisibleRecordsInput& in);

// Empty for the player's own row, else the trusted or untrusted box.
std::string get_competition_trusted_mark(const ordered_json& record, std::string_view own_channel_id,
                                         const ordered_json& trusted_channels);
std::string get_competition_trusted_mark(const ordered_json& record, std::string_view own_channel_id,
                                         const TrustedChannelIds& trusted);

}  // namespace quelvar::competition
