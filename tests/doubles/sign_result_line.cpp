// Appends one signed result line to a results file, the way the overlay app does inside the
// game: the whole line in a single write, so that a reader polling the file never sees half.
//
//   quelvar-sign-result-line <results-file> <line text> [--crlf]
#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

#include "services/progress/result_signature.h"

namespace progress = quelvar::progress;

int main(int argc, char** argv) {
    const bool crlf = argc == 4 && std::string_view(argv[3]) == "--crlf";
    if (argc != 3 && !crlf) {
        std::cerr << "usage: quelvar-sign-result-line <results-file> <line text> [--crlf]\n";
        return 2;
    }
    const std::string_view text = argv[2];
    std::string line(text);
    line += progress::RESULT_SIG_SEP;
    line += progress::compute_result_signature(text);
    line += crlf ? "\r\n" : "\n";

    const int fd = ::open(argv[1], O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int err = errno;
        std::cerr << "cannot open " << argv[1] << ": " << std::strerror(err) << '\n';
        return 2;
    }
    const ssize_t written = ::write(fd, line.data(), line.size());
    const int err = errno;
    ::close(fd);
    if (written != static_cast<ssize_t>(line.size())) {
        std::cerr << "cannot append to " << argv[1] << ": " << (written < 0 ? std::strerror(err) : "short write")
                  << '\n';
        return 2;
    }
    return 0;
}
