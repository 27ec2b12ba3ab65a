#pragma once
// The grants: academy rewards a portable progress bundle carried in, kept in their own
// protected file and read once at start-up. The running program never writes them.
#include <filesystem>

#include <nlohmann/json.hpp>

#include "services/progress/career.h"

namespace quelvar::profile {

// The grants record of the protected file at `path`; an empty object when the file is missing,
// holds something other than an object, or is refused. A refused file (damaged, signed with
// another key, or plain JSON) is moved aside as "<path>.invalid" and one line is logged.
nlohmann::ordered_json load_local_grants(const std::filesystem::path& path, const progress::LogLine& log);

}  // namespace quelvar::profile
