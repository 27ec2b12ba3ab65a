/*
 * Builds the tournament screen, wires its sections together and makes it findable from the widget
 * tree. The widgets come first, then a presenter for each section, then the hooks through which
 * the main presenter and the shared view state reach them. Ownership runs from the frame to the
 * main presenter and from there to the sections, so the raw pointers in hooks and in the returned
 * record are good only while that chain holds. The factory marks the screen built as its last
 * step, which lets full refreshes through.
 */
#include "app/screens/tournament/tournament_screen.h"

#include <memory>
#include <string>

#include <QPointer>
#include <QVBoxLayout>
#include <QVariant>

#include "app/hub/quelvar_app.h"
#include "app/screens/tournament/action_row_presenter.h"
#include "app/screens/tournament/coop_panel_presenter.h"
#include "app/screens/tournament/preview_slots_presenter.h"
#include "app/screens/tournament/side_panel_presenter.h"
#include "app/screens/tournament/status_presenter.h"
#include "app/screens/tournament/tournament_presenter.h"
#include "config/config.h"
#include "ui/foundation/qt_text.h"
#include "ui/screens/tournament/action_row.h"
#include "ui/screens/tournament/coop_settings_panel.h"
#include "ui/screens/tournament/object_names_frame.h"
#include "ui/screens/tournament/preview_panel.h"
#include "ui/screens/tournament/side_panel.h"
#include "ui/screens/tournament/status_panel.h"
#include "ui/screens/tournament/tournament_frame.h"

namespace quelvar::app::tournament {

namespace tournament_screen_detail {

// The hub's hooks into the screen that the factory itself registers; dropped when the screen
// goes, before the presenters they reach.
class HubRegistration {
public:
    // The hub keeps these hooks, so they watch the frame through a QPointer and do nothing once it
    // is gone.
    HubRegistration(QuelvarApp& app, PreviewSlotsPresenter& preview_slots, ui::tournament::TournamentFrame& frame)
        : app_(app) {
        app_.spin.tournament_ctk_frame = preview_slots.slot_operations();
        auto& screen = app_.tournament_screen;
        screen.show_layer_transition_cover =
            [frame = QPointer<ui::tournament::TournamentFrame>(&frame)](const std::string& colour) {
                if (frame) frame->show_layer_transition_cover(colour);
            };
        screen.hide_layer_transition_cover = [frame = QPointer<ui::tournament::TournamentFrame>(&frame)] {
            if (frame) frame->hide_layer_transition_cover();
        };
    }
    // Writes into the hub, so it has to run while the hub still exists.
    ~HubRegistration() {
        app_.spin.tournament_ctk_frame = std::nullopt;
        app_.tournament_screen.show_layer_transition_cover = {};
        app_.tournament_screen.hide_layer_transition_cover = {};
    }
    HubRegistration(const HubRegistration&) = delete;
    HubRegistration& operator=(const HubRegistration&) = delete;

private:
    QuelvarApp& app_;
};

// The presenters of the five sections, and the registration over them, released in reverse
// order of making: the registration first.
struct Sections {
    std::unique_ptr<CoopPanelPresenter> coop;
    std::unique_ptr<PreviewSlotsPresenter> previews;
    std::unique_ptr<ActionRowPresenter> actions;
    std::unique_ptr<StatusPresenter> status;
    std::unique_ptr<SidePanelPresenter> side;
    // Must stay declared after the presenters: members are destroyed in reverse order, so the hub
    // lets go of the slot operations before the preview presenter behind them dies.
    std::unique_ptr<HubRegistration> registration;
    // The frame's property points at this copy, which therefore lives exactly as long as the
    // sections.
    TournamentScreen record;
};

// Shared by the builder, which stores the record's address under this name, and
// find_tournament_screen, which reads it back.
constexpr const char* SCREEN_PROPERTY = "quelvar_tournament_screen";

// The action row fills its cell edge to edge: its own padding is inside the row.
void put_in_cell(QWidget* cell, QWidget* section) {
    // Constructing the layout on the cell installs it there, so the cell must not have a layout
    // yet. Adding the section then makes it a child of the cell.
    auto* layout = new QVBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(section);
}

}  // namespace tournament_screen_detail

TournamentScreen build_tournament_screen(QWidget* parent, QuelvarApp& app) {
    using namespace tournament_screen_detail;
    TournamentScreen screen;
    auto* frame = new ui::tournament::TournamentFrame(parent);
    auto presenter = std::make_shared<TournamentPresenter>(app, *frame);
    screen.frame = frame;
    screen.presenter = presenter.get();
    // This state lives inside the presenter and the sections are given a reference to it. The
    // presenter declares its list of sections last, so they are destroyed before the state they
    // refer to.
    TournamentViewState& view = presenter->view();

    screen.coop = new ui::tournament::CoopSettingsPanel();
    frame->set_coop_panel(screen.coop);
    screen.preview = new ui::tournament::PreviewPanel(nullptr, [&app](const std::string& key) { return app.tr(key); });
    frame->set_preview_panel(screen.preview);
    screen.actions = new ui::tournament::ActionRow();
    put_in_cell(screen.preview->action_row_cell(), screen.actions);
    // Whether the developer button exists is settled here, once for the life of the panel; later
    // refreshes only set its text and its solo-only state.
    screen.status = new ui::tournament::StatusPanel(status_panel_has_dev_button(app.cfg().DEV_TOOLS_ENABLED));
    frame->set_status_panel(screen.status);
    screen.side = new ui::tournament::SidePanel();
    frame->set_side_panel(screen.side);

    auto sections = std::make_shared<Sections>();
    sections->coop = std::make_unique<CoopPanelPresenter>(app, *screen.coop, view);
    sections->previews = std::make_unique<PreviewSlotsPresenter>(app, *screen.preview, view);
    sections->actions = std::make_unique<ActionRowPresenter>(app, *screen.actions, view);
    sections->status = std::make_unique<StatusPresenter>(app, *screen.status, view);
    sections->side = std::make_unique<SidePanelPresenter>(app, *screen.side, view);
    // Made last because it takes its slot operations from the preview presenter.
    sections->registration = std::make_unique<HubRegistration>(app, *sections->previews, *frame);
    screen.coop_presenter = sections->coop.get();
    screen.slots_presenter = sections->previews.get();
    screen.actions_presenter = sections->actions.get();
    screen.status_presenter = sections->status.get();
    screen.side_presenter = sections->side.get();

    // The hooks capture plain pointers because they are stored in the presenter that keeps the
    // sections alive. Capturing the shared pointer would close a cycle, and neither side would
    // ever be freed.
    CoopPanelPresenter* coop = sections->coop.get();
    PreviewSlotsPresenter* previews = sections->previews.get();
    ActionRowPresenter* actions = sections->actions.get();
    StatusPresenter* status = sections->status.get();
    SidePanelPresenter* side = sections->side.get();
    TournamentSectionSteps& steps = presenter->steps();
    // The order of these assignments does not matter; the presenter decides when each hook runs.
    steps.refresh_coop_settings = [coop] { coop->refresh(); };
    steps.refresh_preview_slots = [previews] { previews->refresh(); };
    steps.refresh_actions = [actions] { actions->refresh(); };
    steps.refresh_status = [status] { status->refresh(); };
    steps.draw_side_content = [side] { side->refresh(); };
    steps.localize_coop = [coop] { coop->localize_panel(); };
    steps.localize_status = [status] { status->refresh_localization(); };
    steps.localize_preview_slots = [previews] { previews->refresh_localization(); };
    steps.localize_actions = [actions] { actions->refresh_localization(); };
    steps.localize_side = [side] { side->refresh_localization(); };
    steps.refresh_side_title = [side] { side->refresh_side_title(); };
    steps.refresh_coop_role_menu_values = [coop] { coop->_refresh_coop_role_menu_values(); };
    steps.refresh_coop_hint = [coop] { coop->_refresh_coop_hint(); };

    // A plain pointer again: the link is stored in the presenter's own view state, so a shared
    // pointer would make the presenter keep itself alive.
    TournamentPresenter* whole = presenter.get();
    // Through these links one section can trigger work in another, or a full refresh, without
    // knowing its presenter.
    view.links.refresh_actions = [actions] { actions->refresh(); };
    view.links.clear_exclusion_selection = [previews] { previews->clear_exclusion_selection(); };
    // Does nothing until mark_built has been called, since refresh_all checks for that.
    view.links.refresh_all = [whole] { whole->refresh_all(); };

    // Copied only now, when every pointer in the record has been filled in.
    sections->record = screen;
    // The sections sit on the heap, so this address survives the move of the shared pointer below.
    // It is stored as void* and must be cast back to the same type.
    frame->setProperty(SCREEN_PROPERTY, QVariant::fromValue(static_cast<void*>(&sections->record)));
    presenter->keep_alive(std::move(sections));
    // The frame takes over the last hold on the presenter; the pointers in the returned record
    // stay usable because the object itself does not move.
    frame->own(std::move(presenter));
    // The window may outlive the hub (the presenters reach into it): they go with the hub.
    if (QObject* hub_life = app.lifetime_context()) {
        // With the frame as context object, Qt drops the connection when the frame is destroyed
        // first, so the lambda is not run on a deleted frame.
        QObject::connect(hub_life, &QObject::destroyed, frame, [frame] { frame->release_owned(); });
    }
    return screen;
}

const TournamentScreen* find_tournament_screen(const QWidget* root) {
    if (!root) return nullptr;
    // findChild searches descendants only, so the root's own name has to be checked separately.
    const QWidget* frame = root->objectName() == ui::qs(ui::tournament::names::FRAME)
                               ? root
                               : root->findChild<QWidget*>(ui::qs(ui::tournament::names::FRAME));
    if (!frame) return nullptr;
    // A frame that carries no such property yields an invalid QVariant, whose void* value is null,
    // so the caller gets null here as well.
    return static_cast<const TournamentScreen*>(
        frame->property(tournament_screen_detail::SCREEN_PROPERTY).value<void*>());
}

main_window::ScreenFactory tournament_screen_factory() {
    main_window::ScreenFactory factory;
    factory.build = [](QWidget* parent, QuelvarApp& app) {
        const TournamentScreen screen = build_tournament_screen(parent, app);
        // Done here and not in build_tournament_screen, so a screen built directly ignores
        // refresh_all until its caller marks it built.
        screen.presenter->mark_built();
        main_window::ModeScreenParts parts;
        parts.frame = screen.frame;
        parts.refresh_all = [frame = QPointer<ui::tournament::TournamentFrame>(screen.frame),
                             presenter = screen.presenter] {
            if (frame) presenter->refresh_all();
        };
        return parts;
    };
    return factory;
}

}  // namespace quelvar::app::tournament
