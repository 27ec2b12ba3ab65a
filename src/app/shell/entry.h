#pragma once
// The process entry: the restart hand-over, the single-instance guard, the module set-up, and
// then the window bootstrap. Exit status 0 when the window closes, after a restart and when
// another instance already runs; 1 when a failure escapes the set-up or the bootstrap (the
// crash hook has reported it by then).
#include <functional>
#include <string>
#include <vector>

namespace quelvar::app {

using MainFunction = std::function<int(const std::vector<std::string>& args)>;

// The whole entry sequence over the process's arguments; `main_fn` is the window bootstrap,
// called with the arguments the hand-over pair was taken out of.
int run_entry(std::vector<std::string> args, const MainFunction& main_fn);

// The arguments the rest of the program sees (the restart carries them over, the crash dialog
// looks for its switches in them). Set once by the entry.
void remember_process_arguments(std::vector<std::string> args);
std::vector<std::string> process_arguments();

}  // namespace quelvar::app
