/*
 * Turns content issue records into player texts at three scales: one item, the intro lines over a
 * list, and the grouped summary. The wording comes from the caller's translate function, so the
 * code here only picks keys and fills fields. The functions keep no state between calls, and the
 * summary reuses the version text of the single item. The patch requirement is worked out apart
 * from the records, from its own status.
 */
#include "services/whitelist/content_issues.h"

#include "core/values.h"

namespace quelvar::whitelist {

namespace {

std::string or_dash(const std::string& text) { return text.empty() ? std::string("-") : text; }

// The first exact label match wins; an author without one gives an empty name, so the caller tests
// for a pack label first.
std::string dlc_pack_name(std::string_view author, DlcLabels dlc_labels) {
    for (const auto& [label, name] : dlc_labels) {
        if (label == author) return std::string(name);
    }
    return {};
}

}  // namespace

std::string get_content_issue_display_text(const ContentIssueRecord& issue, const Translate& tr, DlcLabels dlc_labels) {
    const std::string author = values::trim(issue.author);
    // Decided before the author is looked at, so an outdated item reads the same whether it is
    // stock, pack or mod.
    if (issue.issue == "version_mismatch") {
        return tr("content_scan_issue_version_mismatch_details",
                  {{"installed", or_dash(issue.installed_version)}, {"expected", or_dash(issue.expected_version)}});
    }
    // Pack, stock and mod are tried in that order. An author that fits none of them falls through
    // to the general "content_scan_issue_missing" text.
    if (issue.issue == "missing") {
        if (content::is_dlc_label(author, dlc_labels)) {
            return tr("content_scan_issue_missing_dlc", {{"dlc", dlc_pack_name(author, dlc_labels)}});
        }
        if (author == "Kunos") return tr("content_scan_issue_missing_kunos", {});
        if (content::is_mod_author(author, dlc_labels)) return tr("content_scan_issue_missing_mod", {});
    }
    // A record without an issue kind reads as missing.
    const std::string kind = issue.issue.empty() ? std::string("missing") : issue.issue;
    // The kind goes into the key as it stands, so each new issue kind needs a translation under
    // that name.
    return tr("content_scan_issue_" + kind, {});
}

std::string get_content_issue_version_display(const ContentIssueRecord& issue) {
    if (issue.issue == "version_mismatch") {
        return or_dash(issue.installed_version) + " -> " + or_dash(issue.expected_version);
    }
    return issue.expected_version;
}

std::vector<std::string> get_missing_content_intro_lines(const std::vector<ContentIssueRecord>& content_issues,
                                                         const Translate& tr, DlcLabels dlc_labels) {
    bool stock = false, pack = false, sol = false, mod = false;
    for (const ContentIssueRecord& issue : content_issues) {
        // Sol weather is kept out of the mod flag below, so that such an item does not also bring
        // the mod line. Since these are flags, three mod cars and one Sol weather give two lines,
        // not four.
        const bool is_sol = content::is_sol_weather_issue(issue);
        stock = stock || values::trim(issue.author) == "Kunos";
        pack = pack || content::is_dlc_content_issue(issue, dlc_labels);
        sol = sol || is_sol;
        mod = mod || (content::is_mod_author(issue.author, dlc_labels) && !is_sol);
    }
    std::vector<std::string> lines;
    if (stock) lines.push_back(tr("missing_content_intro_kunos", {}));
    if (pack) lines.push_back(tr("missing_content_intro_dlc", {}));
    if (sol) lines.push_back(tr("missing_content_intro_sol", {}));
    if (mod) lines.push_back(tr("missing_content_intro_mod", {}));
    return lines;
}

std::vector<std::string> collect_platform_requirement_issues(const session::CspStatus& status, const Translate& tr) {
    // Tested first, so the version is asked for only when the patch is installed.
    if (!status.installed) return {tr("missing_content_requirement_csp", {})};
    if (status.is_outdated) {
        return {tr("missing_content_requirement_csp_outdated", {{"version", status.display_version()}})};
    }
    return {};
}

std::string build_missing_content_message(const std::vector<ContentIssueRecord>& deduplicated, const Translate& tr) {
    std::string message = tr("content_scan_missing", {});
    static constexpr std::pair<std::string_view, std::string_view> groups[] = {
        {"car", "content_scan_cars_label"},
        {"track", "content_scan_tracks_label"},
        {"weather", "content_scan_weather_label"},
    };
    for (const auto& [kind, label_key] : groups) {
        bool first = true;
        // The list is walked once per kind: the table sets the order of the groups, the list the
        // order within each. Records of any other type are left out.
        for (const ContentIssueRecord& issue : deduplicated) {
            if (issue.type != kind) continue;
            // The label waits for the first matching item, so a kind without items leaves no empty
            // heading.
            if (first) {
                message += "\n\n" + tr(label_key, {});
                first = false;
            }
            message += "\n- " + issue.name;
            // Gives for example "- name (1.2 -> 1.3)", or "(- -> 1.3)" when the installed version
            // is blank.
            if (issue.issue == "version_mismatch") message += " (" + get_content_issue_version_display(issue) + ")";
        }
    }
    return message;
}

}  // namespace quelvar::whitelist
