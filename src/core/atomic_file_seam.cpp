#include "core/atomic_file_seam.h"

#include <atomic>
#include <mutex>
#include <tuple>
#include <utility>

#include "core/atomic_file.h"

namespace quelvar::files::testing {
namespace {

// The flag spares the writer the lock whenever no plan is in force; the plan itself is copied out
// under the lock, so a guard ending on another thread never leaves the writer holding a dangling plan.
std::atomic<bool> g_installed{false};
std::mutex g_mutex;
std::optional<FailurePlan> g_plan;

// Puts `plan` in force and answers the one it replaces.
[[nodiscard]] std::optional<FailurePlan> install(std::optional<FailurePlan> plan) {
    std::lock_guard lock(g_mutex);
    g_installed.store(plan.has_value(), std::memory_order_release);
    std::swap(g_plan, plan);
    return plan;
}

bool concerns(const FailurePlan& plan, const std::filesystem::path& path) {
    if (plan.target.empty()) return true;
    const auto target = plan.target.lexically_normal();
    const auto candidate = path.lexically_normal();
    return candidate == target || candidate == temp_path_for(target);
}

}  // namespace

ScopedWriteFailure::ScopedWriteFailure(FailurePlan plan) { previous_ = install(std::move(plan)); }

ScopedWriteFailure::~ScopedWriteFailure() { std::ignore = install(std::move(previous_)); }

std::optional<FailurePlan> failure_plan_for(const std::filesystem::path& path) {
    if (!g_installed.load(std::memory_order_acquire)) return std::nullopt;
    std::lock_guard lock(g_mutex);
    if (!g_plan || !concerns(*g_plan, path)) return std::nullopt;
    return g_plan;
}

bool consume_read_failure(const std::filesystem::path& path) {
    if (!g_installed.load(std::memory_order_acquire)) return false;
    std::lock_guard lock(g_mutex);
    if (!g_plan || g_plan->failing_reads == 0 || !concerns(*g_plan, path)) return false;
    if (g_plan->failing_reads > 0) --g_plan->failing_reads;
    return true;
}

}  // namespace quelvar::files::testing
