#pragma once
// The content list the draw runs on, with the facts of its rows worked out once: every way of
// changing the list drops them, so a draw never reads facts of a list that is gone.
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "services/selection/pool_index.h"

namespace quelvar::app::state {

class ActivePool {
public:
    ActivePool() = default;
    ActivePool(const ActivePool& other) : pool_(other.pool_) {}
    ActivePool& operator=(const ActivePool& other) {
        if (this != &other) *this = other.pool_;
        return *this;
    }
    ActivePool& operator=(nlohmann::ordered_json pool) {
        pool_ = std::move(pool);
        index_.reset();
        return *this;
    }

    const nlohmann::ordered_json& json() const { return pool_; }
    operator const nlohmann::ordered_json&() const { return pool_; }

    // For a change in place; the reference must not be kept past the change.
    nlohmann::ordered_json& edit() {
        index_.reset();
        return pool_;
    }

    // Built on the first draw after a change.
    const selection::PoolIndex& index() const {
        if (!index_) index_ = selection::build_pool_index(pool_);
        return *index_;
    }

private:
    nlohmann::ordered_json pool_ = nlohmann::ordered_json::object();
    mutable std::optional<selection::PoolIndex> index_;
};

}  // namespace quelvar::app::state
