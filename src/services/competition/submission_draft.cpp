/*
 * Passes the payload and an indent of 4 to the progress module's JSON writer and returns its
 * outcome unchanged.
 */
#include "services/competition/submission_draft.h"

#include "services/progress/storage.h"

namespace quelvar::competition {

files::WriteOutcome write_competition_submission_draft(const std::filesystem::path& path,
                                                       const nlohmann::ordered_json& payload) {
    return progress::write_json_file(path, payload, 4);
}

}  // namespace quelvar::competition
