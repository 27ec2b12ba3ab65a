#pragma once
// The last submission's draft: the payload as one JSON document beside the player's data, so
// that the data of a submission the backend did not take is not lost. Written, never read.
#include <filesystem>

#include <nlohmann/json.hpp>

#include "core/atomic_file.h"

namespace quelvar::competition {

// Four-space indentation, non-ASCII kept, the payload's member order, no final line break;
// written atomically over the whole file. The folder must exist.
files::WriteOutcome write_competition_submission_draft(const std::filesystem::path& path,
                                                       const nlohmann::ordered_json& payload);

}  // namespace quelvar::competition
