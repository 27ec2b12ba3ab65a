// The process entry: the hand-over from a restarted predecessor, the single-instance guard and
// the module set-up, then the window bootstrap.
#include <string>
#include <vector>

#include "app/shell/bootstrap.h"
#include "app/shell/entry.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    return quelvar::app::run_entry(
        std::move(args), [](const std::vector<std::string>& remaining) { return quelvar::app::run_main(remaining); });
}
