#pragma once
// The competition's information window: what the online leaderboard is and how a result gets
// onto it, in a few marked-up lines and a Close button. It is a rules window like the knockout
// and custom-list ones; only a build with the competition switched on opens it.
#include <functional>

#include <QPointer>

#include "ui/dialogs/rules_info/rules_info_dialog.h"

namespace quelvar::ui::competition_info {

class CompetitionInfoDialog : public rules_info::RulesInfoDialog {
public:
    CompetitionInfoDialog(QWidget* root, rules_info::RulesInfoInputs inputs, std::function<void()> on_closed = {});
};

// The "i" button's action: the open window of `open_dialog` gets the focus when there is one,
// else a new one is built, placed, shown and recorded there. A window that cannot be opened
// leaves nothing behind, is logged ("Failed to open competition info dialog: ...") and answers
// null.
CompetitionInfoDialog* open_competition_info_dialog(QPointer<CompetitionInfoDialog>& open_dialog, QWidget* root,
                                                    rules_info::RulesInfoInputs inputs,
                                                    std::function<void()> on_closed = {},
                                                    const info::OpenStepHook& hook = {});

}  // namespace quelvar::ui::competition_info
