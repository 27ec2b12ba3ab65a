// Makes the program's sounds into a source tree's sounds/ folder:
//   quelvar-make-sounds <source tree>
// Every sound is synthesized here from fixed numbers and fixed noise seeds, so each run writes
// the same bytes. The one MP3 is encoded by the `lame` program (Debian package `lame`) with
// fixed options; the program itself only ever plays the committed files.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app_sounds.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace quelvar::sounds;

// lame, run with its arguments as they stand (no shell): mono, constant 128 kbit/s, its best
// quality. Its "Info" header keeps the encoder's delay and padding, which lets a player drop
// them and loop the sound without a gap; it holds no date and no file name.
bool encode_mp3(const fs::path& wave, const fs::path& mp3) {
    std::vector<std::string> args = {"lame", "--quiet", "--nohist", "-m", "m", "--cbr", "-b", "128",
                                     "-q", "0", "--noreplaygain", wave.string(), mp3.string()};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "lame", nullptr, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "cannot run lame (Debian package `lame`)\n");
        return false;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

fs::path make_scratch_folder() {
    std::string pattern = (fs::temp_directory_path() / "quelvar-sounds-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <source tree>\n", argv[0]);
        return 2;
    }
    const fs::path folder = fs::path(argv[1]) / "sounds";
    std::error_code ec;
    fs::create_directories(folder, ec);
    const fs::path scratch = make_scratch_folder();
    if (scratch.empty()) {
        std::fprintf(stderr, "cannot make a scratch folder\n");
        return 1;
    }
    int written = 0, failed = 0;
    for (const SoundFile& sound : sound_files()) {
        const Samples samples = sound.make();
        const fs::path target = folder / sound.file;
        bool ok = false;
        if (sound.format == Format::wave) {
            ok = write_wave(target, samples);
        } else {
            const fs::path wave = scratch / "encode.wav";
            ok = write_wave(wave, samples) && encode_mp3(wave, target);
        }
        const Loudness loudness = measure(samples);
        std::printf("%-28s %s  %5d ms  rms %6.1f dBFS  peak %5.1f dBFS\n", std::string(sound.file).c_str(),
                    ok ? "ok    " : "FAILED", static_cast<int>(samples.size() * 1000 / SAMPLE_RATE),
                    loudness.rms_dbfs, loudness.peak_dbfs);
        ok ? ++written : ++failed;
    }
    fs::remove_all(scratch, ec);
    std::printf("%d sounds written, %d failed\n", written, failed);
    return failed == 0 ? 0 : 1;
}
