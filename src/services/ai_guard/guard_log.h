#pragma once

#include <string>

#include "core/log/logger.h"

// The AI guard's log lines: the text is written as it stands, never read as a format.
namespace quelvar::ai_guard {

inline void log_info(const std::string& text) { logging::logger()->info("{}", text); }
inline void log_warning(const std::string& text) { logging::logger()->warn("{}", text); }
inline void log_error(const std::string& text) { logging::logger()->error("{}", text); }

}  // namespace quelvar::ai_guard
