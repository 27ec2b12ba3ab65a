#pragma once
// What the report window shows and sends, decided from plain values: the reason and stage picked
// (a reason about the video itself fixes the stage to the whole run and locks the stage menu)
// and the codes a send carries.
#include <string>

#include "services/competition/moderation_texts.h"
#include "ui/dialogs/competition_report/competition_report_dialog.h"

namespace quelvar::app::competition_screen {

// The labels shown in the two menus; empty: nothing picked yet.
struct ReportSelection {
    std::string reason_label;
    std::string stage_label;
    bool stage_enabled = true;
    bool operator==(const ReportSelection&) const = default;
};

// The code of the option shown as `label`; empty for a label not among them.
std::string option_code(const competition::OptionList& options, const std::string& label);

// A reason was picked: a reason about the video puts the whole run's label into the stage menu
// and locks it; any other unlocks it and keeps the stage shown.
ReportSelection pick_report_reason(ReportSelection selection, const competition::OptionList& reasons,
                                   const competition::OptionList& stages, const std::string& label);

ui::competition_report::ReportView build_competition_report_view(const competition::Translate& tr,
                                                                 const competition::OptionList& reasons,
                                                                 const competition::OptionList& stages,
                                                                 const ReportSelection& selection);

}  // namespace quelvar::app::competition_screen
