/*
 * Builds the competition variant of the shared rules window and opens it through the shared
 * single-window opener.
 */
#include "ui/dialogs/competition_info/competition_info_dialog.h"

namespace quelvar::ui::competition_info {

CompetitionInfoDialog::CompetitionInfoDialog(QWidget* root, rules_info::RulesInfoInputs inputs,
                                             std::function<void()> on_closed)
    : RulesInfoDialog(root, rules_info::RulesKind::competition, std::move(inputs), std::move(on_closed)) {}

CompetitionInfoDialog* open_competition_info_dialog(QPointer<CompetitionInfoDialog>& open_dialog, QWidget* root,
                                                    rules_info::RulesInfoInputs inputs,
                                                    std::function<void()> on_closed,
                                                    const info::OpenStepHook& hook) {
    // The lambda borrows this call's parameters by reference and moves `inputs` and `on_closed`
    // out when it runs, so it must run at most once and not outlive this call.
    return info::open_info_dialog<CompetitionInfoDialog>(
        open_dialog, "competition info dialog",
        [&]() { return std::make_unique<CompetitionInfoDialog>(root, std::move(inputs), std::move(on_closed)); },
        hook);
}

}  // namespace quelvar::ui::competition_info
