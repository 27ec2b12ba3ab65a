#include "services/profile/local_grants.h"

#include "services/progress/storage.h"

namespace quelvar::profile {

nlohmann::ordered_json load_local_grants(const std::filesystem::path& path, const progress::LogLine& log) {
    const progress::ProtectedRead read = progress::read_protected_json(path, std::nullopt, false);
    switch (read.status) {
        case progress::ProtectedReadStatus::ok:
            if (read.data && read.data->is_object()) return *read.data;
            return nlohmann::ordered_json::object();
        case progress::ProtectedReadStatus::tampered:
        case progress::ProtectedReadStatus::plain:
            // A file the system would not let us read says nothing about its content: moving it
            // aside would lose the grants for good over a passing device or permission error.
            if (read.unreadable()) {
                log("Local grants could not be read; continuing with empty grants: " + read.read_error);
                return nlohmann::ordered_json::object();
            }
            progress::quarantine_progress_file(path, log);
            log("Local grants rejected (tampered/corrupt); continuing with empty grants");
            return nlohmann::ordered_json::object();
        case progress::ProtectedReadStatus::missing: break;
    }
    return nlohmann::ordered_json::object();
}

}  // namespace quelvar::profile
