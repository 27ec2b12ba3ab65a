// Writes a demo game install into a folder so that the program can be tried without the game:
// `quelvar-demo-game <folder>`. It refuses a folder that holds anything but an earlier demo, so
// it never writes into someone's real files, and prints where everything went.
#include <exception>
#include <filesystem>
#include <iostream>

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
    try {
        const DemoInstall demo = build_demo_install(root);
        std::cout << "Game folder: " << demo.game.string() << "\n"
                  << "Documents folder: " << demo.documents.string() << "\n"
                  << "Game settings: " << (demo.game_documents / "cfg").string() << "\n"
                  << demo.cars.size() << " cars, " << demo.tracks.size() << " track layouts, " << demo.weathers.size()
                  << " weathers\n";
    } catch (const std::exception& error) {
        std::cerr << "quelvar-demo-game: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
