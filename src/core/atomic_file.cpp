/*
 * Reads and writes whole files through POSIX calls and hands failures back as values with the
 * system's text. The atomic writer keeps a fixed order: fill and sync a temporary sibling, rename
 * it over the target, then sync the folder, so that the target's name leads to either the old
 * bytes or the complete new ones. Before a read, a write or a rename the code asks the test seam
 * whether that step is to fail. A failing system call leaves its reason in errno, which has to be
 * saved before a cleanup call overwrites it.
 */
#include "core/atomic_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/atomic_file_seam.h"
#include "core/regular_file.h"

namespace quelvar::files {
namespace {

std::string system_error_text(const std::string& what, int err) { return what + ": " + std::strerror(err); }

}  // namespace

ReadOutcome read_regular_file(const std::filesystem::path& path, std::uintmax_t max_bytes) {
    if (testing::consume_read_failure(path)) {
        return {std::nullopt, system_error_text("cannot read " + path.string(), EIO), EIO};
    }
    const OpenedFile opened = open_regular_file_to_read(path);
    const auto& st = opened.info;
    switch (opened.failure) {
        case OpenedFile::Failure::None: break;
        case OpenedFile::Failure::Open:
            return {std::nullopt, system_error_text("cannot open " + path.string(), opened.error_number),
                    opened.error_number};
        case OpenedFile::Failure::Inspect:
            return {std::nullopt, system_error_text("cannot inspect " + path.string(), opened.error_number),
                    opened.error_number};
        case OpenedFile::Failure::Folder:
        case OpenedFile::Failure::NotRegular:
            return {std::nullopt, "cannot read " + path.string() + ": " + opened.reason(), 0};
    }
    // The size found at opening refuses a large file before its contents are read; the limit is
    // passed on to the reading as well, because the file may grow meanwhile.
    if (static_cast<std::uintmax_t>(st.st_size) > max_bytes) {
        return {std::nullopt, "cannot read " + path.string() + ": file too large", 0};
    }
    ReadToEnd read = read_to_end(opened.fd.get(), static_cast<std::uintmax_t>(st.st_size), max_bytes);
    if (read.bytes) return {std::move(read.bytes), {}, 0};
    if (read.error_number != 0) {
        return {std::nullopt, system_error_text("cannot read " + path.string(), read.error_number), read.error_number};
    }
    // Neither bytes nor an error number: the file outgrew the limit while it was being read.
    return {std::nullopt, "cannot read " + path.string() + ": file too large", 0};
}

ReadOutcome read_file(const std::filesystem::path& path) {
    return read_regular_file(path, std::numeric_limits<std::uintmax_t>::max());
}

void sync_folder(const std::filesystem::path& folder) {
    // A bare file name has an empty parent path, which stands for the current folder.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The suffix goes on the full name, so "a/b.ini" gives "a/b.ini.tmp" in the same folder; a rename
// cannot cross file systems.
std::filesystem::path temp_path_for(const std::filesystem::path& path) { return path.string() + ".tmp"; }

int rename_replacing(const std::filesystem::path& from, const std::filesystem::path& to) {
    for (const auto* end : {&from, &to}) {
        if (const auto plan = testing::failure_plan_for(*end); plan && plan->fail_rename) return EACCES;
    }
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
    for (const auto* end : {&from, &to}) {
        if (const auto plan = testing::failure_plan_for(*end); plan && plan->fail_rename) return EACCES;
    }
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // EINVAL and ENOSYS are taken to mean that the flag or the call is not supported; any other
    // error, EEXIST among them, is the answer.
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without the flag: a hard link fails on an existing name just as well.
    if (::link(from.c_str(), to.c_str()) != 0) return errno;
    // For a moment the file has both names. If the old one cannot be removed, the new one is taken
    // back, with errno saved first because the second unlink may change it.
    if (::unlink(from.c_str()) != 0) {
        const int err = errno;
        ::unlink(to.c_str());
        return err;
    }
    return 0;
}

WriteOutcome write_file_synced(const std::filesystem::path& path, std::string_view bytes) {
    // Whatever stands at the path goes first, a file left by a crash or a link planted there:
    // unlink removes the link itself, never what it points at. The file is then made afresh and
    // never through a link, so a link that appears in between fails the write instead of
    // redirecting it to another file.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        return {false, system_error_text("cannot create " + path.string(), errno)};
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return {false, system_error_text("cannot create " + path.string(), errno)};
    // Needs errno still set by the failing step and `fd` still open: it saves the number, then
    // closes and removes the partial file.
    const auto fail = [&](const char* what) {
        const int err = errno;
        ::close(fd);
        ::unlink(path.c_str());
        return WriteOutcome{false, system_error_text(std::string(what) + " " + path.string(), err)};
    };
    const auto plan = testing::failure_plan_for(path);
    // What the disk still takes; unbounded unless a test plays a full disk.
    std::size_t room = std::numeric_limits<std::size_t>::max();
    if (plan && plan->fail_after_bytes) room = *plan->fail_after_bytes;
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        if (room == 0) {
            errno = ENOSPC;
            return fail("cannot write");
        }
        // A write may take fewer bytes than asked, so the loop goes on from where it stopped. With
        // a plan of 10 and 25 bytes to write, the first pass offers 10; once they are taken, the
        // next pass finds no room and fails with ENOSPC.
        const ssize_t written = ::write(fd, data, std::min(left, room));
        if (written < 0) {
            if (errno == EINTR) continue;
            return fail("cannot write");
        }
        data += written;
        left -= static_cast<std::size_t>(written);
        room -= static_cast<std::size_t>(written);
    }
    const bool sync_refused = plan && plan->fail_sync;
    if (sync_refused) errno = EIO;
    if (sync_refused || ::fsync(fd) != 0) return fail("cannot sync");
    // `fail` is not used here, since it would close the descriptor a second time, and by then the
    // number may belong to a file another thread opened.
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(path.c_str());
        return {false, system_error_text("cannot close " + path.string(), err)};
    }
    return {true, {}};
}

WriteOutcome write_file_atomic(const std::filesystem::path& path, std::string_view bytes) {
    const auto temp = temp_path_for(path);
    if (auto written = write_file_synced(temp, bytes); !written) return written;
    // The rename comes after the sync, or a crash could leave the target's name on bytes that had
    // not reached the disk.
    if (const int err = rename_replacing(temp, path); err != 0) {
        ::unlink(temp.c_str());
        return {false, system_error_text("cannot replace " + path.string(), err)};
    }
    sync_folder(path.parent_path());
    return {true, {}};
}

WriteOutcome write_file_atomic_if_changed(const std::filesystem::path& path, std::string_view bytes) {
    // A longer file is refused unread; a shorter one differs all the same.
    const ReadOutcome held = read_regular_file(path, bytes.size());
    if (held.bytes && *held.bytes == bytes) return {true, {}};
    return write_file_atomic(path, bytes);
}

}  // namespace quelvar::files
