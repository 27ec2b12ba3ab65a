#pragma once
// The loaded lesson catalogue as the UI thread and the background grading lookup share it: each
// catalogue is published whole as an immutable document, so a reader on another thread sees
// either the old or the new one complete, never one being replaced.
#include <atomic>
#include <memory>

#include <nlohmann/json.hpp>

namespace quelvar::academy {

class AcademyLessonsSnapshot {
public:
    using Document = std::shared_ptr<const nlohmann::ordered_json>;

    explicit AcademyLessonsSnapshot(nlohmann::ordered_json document)
        : current_(std::make_shared<const nlohmann::ordered_json>(std::move(document))) {}

    // The catalogue at the moment of the call; the holder keeps it alive after a replacement.
    [[nodiscard]] Document get() const { return current_.load(std::memory_order_acquire); }

    void publish(nlohmann::ordered_json document) {
        current_.store(std::make_shared<const nlohmann::ordered_json>(std::move(document)), std::memory_order_release);
    }

private:
    std::atomic<Document> current_;
};

}  // namespace quelvar::academy
