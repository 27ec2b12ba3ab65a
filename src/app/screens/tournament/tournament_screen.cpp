#include "app/screens/tournament/tournament_screen.h"

#include <memory>

#include <QObject>
#include <QPointer>

#include "app/screens/tournament/tournament_presenter.h"
#include "ui/screens/tournament/tournament_frame.h"

namespace quelvar::app::tournament {

namespace tournament_screen_detail {

// Ties the presenter's life to the frame's: a child object that deletes it with itself.
class PresenterKeeper : public QObject {
public:
    PresenterKeeper(QObject* frame, std::unique_ptr<TournamentPresenter> presenter)
        : QObject(frame), presenter_(std::move(presenter)) {}

private:
    std::unique_ptr<TournamentPresenter> presenter_;
};

}  // namespace tournament_screen_detail

TournamentScreen build_tournament_screen(QWidget* parent, QuelvarApp& app) {
    auto* frame = new ui::tournament::TournamentFrame(parent);
    auto presenter = std::make_unique<TournamentPresenter>(app, *frame);
    TournamentPresenter* raw = presenter.get();
    new tournament_screen_detail::PresenterKeeper(frame, std::move(presenter));
    return {frame, raw};
}

main_window::ScreenFactory tournament_screen_factory() {
    main_window::ScreenFactory factory;
    factory.build = [](QWidget* parent, QuelvarApp& app) {
        const TournamentScreen screen = build_tournament_screen(parent, app);
        screen.presenter->view().links.refresh_all = [presenter = screen.presenter] { presenter->refresh_all(); };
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
