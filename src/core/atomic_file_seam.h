#pragma once
// Makes the atomic writer fail the way a full disk, a failing device or a refused rename does, so
// that tests can check what every writer leaves behind. Process-wide and always compiled in; the
// program itself never installs a plan, and without one the writer pays a single atomic load.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <utility>

namespace quelvar::files::testing {

struct FailurePlan {
    // Once this many bytes of a file are written, the next write fails with ENOSPC ("No space left on
    // device"); a file no longer than that is written whole.
    std::optional<std::size_t> fail_after_bytes;
    // Everything is written, but forcing it to disk fails with EIO ("Input/output error").
    bool fail_sync = false;
    // Renaming a written file into place fails with EACCES ("Permission denied"), as it does when
    // another program holds the target.
    bool fail_rename = false;
    // This many reads of a file fail with EIO ("Input/output error") before reading works again,
    // as a busy or flaky device does; -1 keeps every read failing.
    int failing_reads = 0;
    // When set, only steps on this file or its "<target>.tmp" fail; every other write goes through.
    std::filesystem::path target;

    static FailurePlan disk_full_after(std::size_t bytes) {
        FailurePlan plan;
        plan.fail_after_bytes = bytes;
        return plan;
    }
    static FailurePlan sync_fails() {
        FailurePlan plan;
        plan.fail_sync = true;
        return plan;
    }
    static FailurePlan rename_refused() {
        FailurePlan plan;
        plan.fail_rename = true;
        return plan;
    }
    static FailurePlan reads_fail(int times = -1) {
        FailurePlan plan;
        plan.failing_reads = times;
        return plan;
    }
    FailurePlan only_for(std::filesystem::path file) const {
        FailurePlan plan = *this;
        plan.target = std::move(file);
        return plan;
    }
};

// Puts `plan` in force until the guard ends, then restores whatever was in force before.
class ScopedWriteFailure {
public:
    explicit ScopedWriteFailure(FailurePlan plan);
    ~ScopedWriteFailure();
    ScopedWriteFailure(const ScopedWriteFailure&) = delete;
    ScopedWriteFailure& operator=(const ScopedWriteFailure&) = delete;

private:
    std::optional<FailurePlan> previous_;
};

// The writer's side: the plan in force for a step that touches `path`, if there is one.
std::optional<FailurePlan> failure_plan_for(const std::filesystem::path& path);
// The reader's side: whether this read of `path` is to fail; counts it against the plan.
bool consume_read_failure(const std::filesystem::path& path);

}  // namespace quelvar::files::testing
