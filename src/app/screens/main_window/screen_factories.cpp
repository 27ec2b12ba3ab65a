/*
 * Builds the map from screen id to factory by laying a process-wide set of overrides over the
 * built-in entries, and derives log names from the ids. Each call returns its own map, so an
 * override added or removed later leaves maps already taken unchanged.
 */
#include "app/screens/main_window/screen_factories.h"

#include <cctype>
#include <utility>

#include "app/screens/academy/academy_screen_factory.h"
#include "app/screens/achievements/achievements_screen_factory.h"
#include "app/screens/competition/competition_screen_factory.h"
#include "app/screens/high_stakes/high_stakes_screen_factory.h"
#include "app/screens/knockout/knockout_screen_factory.h"
#include "app/screens/overlay_setup/overlay_setup_presenter.h"
#include "app/screens/tournament/tournament_screen.h"

namespace quelvar::app::main_window {
namespace {

ScreenFactories& overrides() {
    // Created on first use, so it is ready even for a caller that runs during static
    // initialisation.
    static ScreenFactories factories;
    return factories;
}

}  // namespace

ScreenFactories builtin_screen_factories() {
    // The modes without a screen here show the placeholder page.
    ScreenFactories factories;
    factories["tournament"] = tournament::tournament_screen_factory();
    factories["knockout"] = knockout::knockout_screen_factory();
    factories["high_stakes"] = high_stakes::high_stakes_screen_factory();
    factories["academy"] = academy_screen::academy_screen_factory();
    factories["achievements"] = achievements_screen::achievements_screen_factory();
    factories["check_overlay"] = overlay_setup::overlay_setup_screen_factory();
    // Built only while the competition is on: the main window asks the gate before it builds.
    factories["competition"] = competition_screen::competition_screen_factory();
    return factories;
}

ScreenFactories current_screen_factories() {
    ScreenFactories factories = builtin_screen_factories();
    // An override replaces the built-in entry of the same id, or adds one for a new id.
    for (const auto& [id, factory] : overrides()) factories[id] = factory;
    return factories;
}

ScopedScreenFactory::ScopedScreenFactory(std::string screen_id, ScreenFactory factory)
    : screen_id_(std::move(screen_id)) {
    overrides()[screen_id_] = std::move(factory);
}

// With the entry gone, the next map taken holds the built-in factory for this id again, if there
// is one.
ScopedScreenFactory::~ScopedScreenFactory() { overrides().erase(screen_id_); }

std::string screen_title(std::string_view screen_id) {
    // The general rule below only raises the first letter and would give "High_stakes".
    if (screen_id == "high_stakes") return "High Stakes";
    std::string name(screen_id);
    // The cast to unsigned char is needed because toupper is undefined for negative char values.
    // An empty id stays empty.
    if (!name.empty()) name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return name;
}

std::string screen_log_subject(std::string_view screen_id) {
    if (screen_id == "check_overlay") return "Overlay setup gate implementation";
    return screen_title(screen_id) + " screen implementation";
}

}  // namespace quelvar::app::main_window
