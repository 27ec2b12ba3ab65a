/*
 * Works out the report window's content from option lists and the current picks, without touching
 * a widget. Picks are held as labels, and option_code leads from a label back to its code, which
 * is what the whole-run rule is decided on. pick_report_reason returns a changed copy of the
 * selection, and build_competition_report_view turns such a selection into the window's view.
 */
#include "app/screens/competition/competition_report_rules.h"

#include "services/competition/moderation_requests.h"

namespace quelvar::app::competition_screen {

namespace competition_report_rules {

QString q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace competition_report_rules

namespace crr = competition_report_rules;

std::string option_code(const competition::OptionList& options, const std::string& label) {
    // The first match wins: if two options had the same label, the earlier one's code would be
    // returned for both.
    for (const auto& [code, shown] : options)
        if (shown == label) return code;
    return {};
}

ReportSelection pick_report_reason(ReportSelection selection, const competition::OptionList& reasons,
                                   const competition::OptionList& stages, const std::string& label) {
    selection.reason_label = label;
    if (competition::report_reason_covers_whole_run(option_code(reasons, label))) {
        // The label is taken from the offered stages, so it matches a menu entry in the language
        // now shown.
        for (const auto& [code, shown] : stages)
            if (code == competition::WHOLE_RUN_STAGE_SCOPE) selection.stage_label = shown;
        selection.stage_enabled = false;
    } else {
        selection.stage_enabled = true;
    }
    return selection;
}

ui::competition_report::ReportView build_competition_report_view(const competition::Translate& tr,
                                                                 const competition::OptionList& reasons,
                                                                 const competition::OptionList& stages,
                                                                 const ReportSelection& selection) {
    ui::competition_report::ReportView view;
    const auto t = [&tr](std::string_view key) { return crr::q(tr(key, {})); };
    // Assigned by position: the order must follow the members of the view's texts type.
    view.texts = {t("competition_report_dialog_title"), t("competition_report_dialog_intro"),
                  t("competition_report_reason_label"), t("competition_report_stage_label"),
                  t("competition_report_stage_hint"), t("btn_cancel"), t("competition_report_send")};
    for (const auto& [code, label] : reasons) {
        view.reason_labels << crr::q(label);
        // Tooltips are filed under the label, while their text key is built from the code: code
        // "x" looks up "competition_report_reason_x_tooltip".
        view.reason_tooltips[crr::q(label)] = t("competition_report_reason_" + code + "_tooltip");
    }
    for (const auto& [code, label] : stages) view.stage_labels << crr::q(label);
    view.reason = crr::q(selection.reason_label);
    view.stage = crr::q(selection.stage_label);
    view.stage_enabled = selection.stage_enabled;
    return view;
}

}  // namespace quelvar::app::competition_screen
