/*
 * Turns content problems into records, folds the records of one item into one, sorts them for
 * display, and decides whether one version text is older than another. Records are built from
 * whitelist rows with trimmed fields, and deduplication then merges those sharing a type and id,
 * ranking issues by priority. Sorting comes last, because a merge can change the name and author
 * that the sort key is made of. Nothing here touches the disk or keeps state between calls.
 */
#include "services/content/issues.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <map>

#include "core/values.h"

namespace quelvar::content {

namespace {

// Upper-case at the start of each run of letters, lower-case inside it.
std::string title_case(std::string_view text) {
    // Works on code points, so a letter outside the 16-bit range is mapped whole and not as two
    // surrogates. Any non-letter ends a run: "gt3rs" becomes "Gt3Rs".
    const QString source = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    QString out;
    out.reserve(source.size());
    bool after_letter = false;
    for (const uint code_point : source.toUcs4()) {
        const bool letter = QChar::isLetter(code_point);
        const char32_t mapped = static_cast<char32_t>(
            letter ? (after_letter ? QChar::toLower(code_point) : QChar::toTitleCase(code_point)) : code_point);
        out.append(QString::fromUcs4(&mapped, 1));
        after_letter = letter;
    }
    const QByteArray bytes = out.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Digits of a version part without leading zeros; "0" when nothing is left.
std::string digits_of(std::string_view part) {
    std::string digits;
    for (const char c : part) {
        // Non-digits are dropped, not treated as an end: "3-beta2" gives "32". Zeros are skipped
        // only while nothing is kept yet, so "010" gives "10".
        if (c >= '0' && c <= '9' && !(digits.empty() && c == '0')) digits.push_back(c);
    }
    return digits.empty() ? "0" : digits;
}

// Compares two digit texts without leading zeros as the numbers they stand for.
int compare_digits(const std::string& a, const std::string& b) {
    // Without leading zeros the longer text is the larger number, so "9" sorts before "10". Only
    // texts of equal length can be compared character by character.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

}  // namespace

ContentIssueRecord build_content_issue_record(std::string_view content_type, const WhitelistRow& row,
                                              std::string_view issue, DlcLabels /*dlc_labels*/,
                                              std::string_view expected_version, std::string_view installed_version,
                                              std::string_view name_override) {
    ContentIssueRecord record;
    record.type = std::string(content_type);
    record.id = row_text_trimmed(row, "ID");
    // The override is tested before trimming: one made only of blanks still replaces the row's
    // name, and the record then falls back to its id.
    record.name = name_override.empty() ? row_text_trimmed(row, "Name") : values::trim(name_override);
    if (record.name.empty()) record.name = record.id;
    record.author = get_content_author(row);
    record.issue = std::string(issue);
    record.expected_version =
        expected_version.empty() ? row_text_trimmed(row, "version") : values::trim(expected_version);
    record.installed_version = values::trim(installed_version);
    record.mod_url = row_text_trimmed(row, "mod_url");
    record.layout_id = row_text_trimmed(row, "ID_layout");
    return record;
}

std::string get_generic_track_issue_name(const WhitelistRow& row) {
    std::string name = row_text_trimmed(row, "Name");
    if (!name.empty()) return name;
    const std::string id = row_text_trimmed(row, "ID");
    if (id.empty()) return {};
    std::string base = id.starts_with("ks_") ? id.substr(3) : id;
    std::replace(base.begin(), base.end(), '_', ' ');
    std::string titled = title_case(values::trim(base));
    // An id of just "ks_" leaves nothing after the prefix is cut, so the id itself is returned.
    return titled.empty() ? id : titled;
}

int get_content_issue_priority(const ContentIssueRecord& issue) {
    const std::string kind = values::trim(issue.issue);
    if (kind == "missing") return 0;
    if (kind == "version_mismatch") return 1;
    // An unknown kind ranks last, so in a merge it loses to either known kind.
    return 99;
}

bool is_dlc_content_issue(const ContentIssueRecord& issue, DlcLabels dlc_labels) {
    return is_dlc_label(values::trim(issue.author), dlc_labels);
}

bool is_sol_weather_issue(const ContentIssueRecord& issue) {
    if (values::trim(issue.type) != "weather") return false;
    // Either sign is enough: an id that starts with "sol_" or a name that contains "(sol)", both
    // in any letter case.
    return values::trim_lower(issue.id).starts_with("sol_") ||
           values::trim_lower(issue.name).find("(sol)") != std::string::npos;
}

IssueSortKey get_content_issue_sort_key(const ContentIssueRecord& issue, DlcLabels dlc_labels) {
    return {values::to_lower(issue.type), values::to_lower(issue.name),
            values::to_lower(get_author_display_name(values::trim(issue.author), dlc_labels))};
}

ContentIssueRecord merge_content_issue_records(const ContentIssueRecord& existing, const ContentIssueRecord& candidate,
                                               DlcLabels dlc_labels) {
    // The comparison is strict, so on equal priority the existing record wins and the earlier
    // input is kept.
    const bool candidate_wins = get_content_issue_priority(candidate) < get_content_issue_priority(existing);
    ContentIssueRecord preferred = candidate_wins ? candidate : existing;
    const ContentIssueRecord& fallback = candidate_wins ? existing : candidate;

    // A DLC label says more than plain "Kunos", so it is taken over even from the less serious
    // record.
    if (preferred.author == "Kunos" && is_dlc_label(values::trim(fallback.author), dlc_labels)) {
        preferred.author = fallback.author;
    }
    if (preferred.name.empty() && !fallback.name.empty()) {
        preferred.name = fallback.name;
    } else if (preferred.type == "track" && preferred.issue == "missing" && fallback.issue == "missing") {
        // One missing track is shown under the shortest of its layouts' names.
        const std::string mine = values::trim(preferred.name);
        const std::string theirs = values::trim(fallback.name);
        // Length is counted in code points, so accented letters do not make a name count as
        // longer. On a tie the preferred record's name stays.
        if (!theirs.empty() && (mine.empty() || values::code_point_length(theirs) < values::code_point_length(mine))) {
            preferred.name = theirs;
        }
    }
    for (auto field : {&ContentIssueRecord::mod_url, &ContentIssueRecord::expected_version,
                       &ContentIssueRecord::installed_version}) {
        if ((preferred.*field).empty() && !(fallback.*field).empty()) preferred.*field = fallback.*field;
    }
    return preferred;
}

std::vector<ContentIssueRecord> get_deduplicated_content_issues(
    const std::vector<ContentIssueRecord>& content_scan_issues, DlcLabels dlc_labels) {
    std::vector<ContentIssueRecord> stored;
    std::map<std::pair<std::string, std::string>, std::size_t> index_of;
    for (const auto& record : content_scan_issues) {
        // stored.size() is the index the record gets if it is new. For a known key the map is left
        // alone and it->second points to the record to merge into.
        const auto [it, inserted] = index_of.try_emplace({record.type, record.id}, stored.size());
        if (inserted) {
            stored.push_back(record);
        } else {
            stored[it->second] = merge_content_issue_records(stored[it->second], record, dlc_labels);
        }
    }
    std::vector<std::pair<IssueSortKey, ContentIssueRecord>> keyed;
    keyed.reserve(stored.size());
    // The key is complete before the record is emptied: std::move is only a cast, and the move
    // itself happens inside emplace_back, after both arguments are evaluated.
    for (auto& record : stored) keyed.emplace_back(get_content_issue_sort_key(record, dlc_labels), std::move(record));
    // Only the keys are compared, so records with equal keys stay in the order in which their
    // items first appeared.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<ContentIssueRecord> sorted;
    sorted.reserve(keyed.size());
    for (auto& entry : keyed) sorted.push_back(std::move(entry.second));
    return sorted;
}

std::vector<std::string> normalize_version_parts(std::string_view version_text) {
    std::string text = values::trim_lower(version_text);
    if (text.starts_with('v')) text.erase(0, 1);
    std::vector<std::string> parts;
    if (text.empty()) return parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = text.find('.', start);
        // At the last part dot is npos and the count is huge, which substr cuts to the end of the
        // text. A trailing dot gives an empty last part, so "1." becomes 1, 0.
        parts.push_back(digits_of(std::string_view(text).substr(start, dot - start)));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return parts;
}

bool is_version_older(std::string_view candidate_version, std::string_view current_version) {
    const auto candidate = normalize_version_parts(candidate_version);
    const auto current = normalize_version_parts(current_version);
    // An empty text, or a lone "v", has no parts and counts as unknown, so nothing is called older
    // on its account.
    if (candidate.empty() || current.empty()) return false;
    const std::string zero = "0";
    for (std::size_t i = 0; i < std::max(candidate.size(), current.size()); ++i) {
        // The shorter version is padded with zeros: "1.2" equals "1.2.0" but is older than
        // "1.2.1".
        const std::string& a = i < candidate.size() ? candidate[i] : zero;
        const std::string& b = i < current.size() ? current[i] : zero;
        const int order = compare_digits(a, b);
        if (order != 0) return order < 0;
    }
    return false;
}

}  // namespace quelvar::content
