// Writes a demo game install into a folder so that the program can be tried without the game:
// `quelvar-demo-game <folder>`. It refuses a folder that holds anything but an earlier demo, so
// it never writes into someone's real files; over an earlier demo it continues that one. It
// prints which it did and where everything went. The content
// comes from the program's shipped assets, the game and Steam from the fake world program built
// beside this one.
#include <exception>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "core/build_paths.h"
#include "fixtures/demo_install.h"

namespace fs = std::filesystem;
using namespace quelvar::testing;

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '\0') {
        std::cerr << "usage: quelvar-demo-game <folder>   (a new or empty folder, or an earlier demo)\n";
        return 2;
    }
    const fs::path root = fs::absolute(argv[1]).lexically_normal();
    if (!demo_root_usable(root)) {
        std::cerr << "quelvar-demo-game: " << root.string()
                  << " is not empty and holds no earlier demo; give a new or empty folder\n";
        return 1;
    }
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    const DemoSources sources{fs::path(quelvar::build_paths::source_dir()) / "assets",
                              (ec ? fs::absolute(argv[0]) : self).parent_path() / "quelvar-fake-world"};
    try {
        const DemoInstall demo = build_demo_install(root, sources);
        std::cout << (demo.continued ? "Continued the demo in " : "Wrote a new demo in ") << root.string()
                  << (demo.continued ? " (its stand-ins and content renewed, its progress kept)\n" : "\n")
                  << "Game folder: " << demo.game.string() << "\n"
                  << "Documents folder: " << demo.documents.string() << "\n"
                  << "Game settings: " << (demo.game_documents / "cfg").string() << "\n"
                  << "Steam: " << demo.steam_exe.string() << " (registry: " << demo.registry_file.string() << ")\n"
                  << "Scenario of the stand-in game and Steam: " << demo.scenario_file.string() << "\n"
                  << "Seed and count of the demo's races: " << demo.state_file.string() << "\n"
                  << demo.cars.size() << " cars, " << demo.tracks.size() << " track layouts, " << demo.weathers.size()
                  << " weathers\n";
    } catch (const std::exception& error) {
        std::cerr << "quelvar-demo-game: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
