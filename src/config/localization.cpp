#include "config/localization.h"

#include <algorithm>
#include <future>
#include <mutex>
#include <set>
#include <system_error>

#include "config/config.h"
#include "core/json_ordered.h"
#include "core/log/logger.h"
#include "core/values.h"

namespace quelvar::config {
namespace {

void warn_missing(const fs::path& path, const char* what) {
    logging::logger()->warn("The {} file {} is missing; continuing without it", what, path.string());
}

bool missing(const fs::path& path, const char* what) {
    std::error_code ec;
    if (fs::exists(path, ec)) return false;
    warn_missing(path, what);
    return true;
}

void warn_unusable(const fs::path& path, const char* what) {
    logging::logger()->warn(
        "The {} file {} cannot be read (unreadable, not JSON, or starting with a byte-order mark); "
        "continuing without it",
        what, path.string());
}

// Both documents are read on every call; a missing or unusable file is an empty table, so
// the program still starts (texts then show their keys).
ordered_json load_document(const fs::path& path, const char* what) {
    if (missing(path, what)) return ordered_json::object();
    auto document = values::read_json_file(path, values::Bom::Reject);
    if (!document) {
        warn_unusable(path, what);
        return ordered_json::object();
    }
    return *document;
}

// A language with at least one text that is not blank; a value that is no text counts.
bool has_texts(const ordered_json& texts) {
    if (!texts.is_object()) return false;
    for (const auto& text : texts) {
        if (!values::trim(values::to_text(text)).empty()) return true;
    }
    return false;
}

bool supported(std::string_view code) {
    for (const auto& [known, name] : SUPPORTED_LOCALES) {
        if (known == code) return true;
    }
    return false;
}

// What reading the texts' file found; logged by whoever takes it.
struct TextReading {
    bool missing = false;
    std::optional<std::string> text;  // nothing when the file is unusable
    std::optional<std::vector<values::json_detail::TopMember>> top_members;
    // The fallback language's members, built by a reading made ahead (nothing otherwise, or
    // where the parse must answer).
    std::optional<ordered_json> fallback;
};

TextReading read_text(const fs::path& path) {
    std::error_code ec;
    if (!fs::exists(path, ec)) return {true, std::nullopt, std::nullopt, std::nullopt};
    TextReading reading;
    reading.text = values::read_sound_json_text(path, values::Bom::Reject, &reading.top_members);
    return reading;
}

struct ReadAhead {
    std::mutex mutex;
    fs::path path;
    std::future<TextReading> reading;
};

ReadAhead& read_ahead_slot() {
    static ReadAhead slot;
    return slot;
}

// The reading begun for `path`, once; any other begun reading is dropped.
std::optional<TextReading> take_read_ahead(const fs::path& path) {
    ReadAhead& slot = read_ahead_slot();
    std::future<TextReading> reading;
    fs::path begun_for;
    {
        std::lock_guard lock(slot.mutex);
        if (!slot.reading.valid()) return std::nullopt;
        reading = std::move(slot.reading);
        begun_for = std::move(slot.path);
    }
    if (begun_for != path) return std::nullopt;
    return reading.get();
}

}  // namespace

ordered_json Config::load_localization_data() const { return load_document(get_localization_path(), "localization"); }

ordered_json Config::load_gacha_comments_data() const { return load_document(get_gacha_comments_path(), "commentary"); }

std::vector<std::pair<std::string, std::string>> get_available_locales(const ordered_json& localization_data) {
    std::set<std::string> available;
    if (localization_data.is_object()) {
        for (const auto& [code, texts] : localization_data.items()) {
            if (has_texts(texts)) available.insert(code);
        }
    }
    available.insert(std::string(DEFAULT_LOCALE));
    std::vector<std::pair<std::string, std::string>> result;
    for (const auto& [code, name] : SUPPORTED_LOCALES) {
        if (available.count(std::string(code))) result.emplace_back(code, name);
    }
    return result;
}

void LocalizationFile::read_ahead(const fs::path& path) {
    ReadAhead& slot = read_ahead_slot();
    std::lock_guard lock(slot.mutex);
    slot.path = path;
    slot.reading = std::async(std::launch::async, [path] {
        TextReading reading = read_text(path);
        // Every start shows the fallback's texts: its table is built here rather than on the way
        // to the first paint.
        const std::string_view fallback[] = {DEFAULT_LOCALE};
        if (reading.text) {
            reading.fallback = reading.top_members
                                   ? values::json_detail::top_members_at(*reading.text, *reading.top_members, fallback)
                                   : values::json_detail::scan_top_members(*reading.text, fallback);
        }
        return reading;
    });
}

LocalizationFile LocalizationFile::read(const fs::path& path) {
    LocalizationFile file;
    std::optional<TextReading> reading = take_read_ahead(path);
    if (!reading) reading = read_text(path);
    if (reading->missing) {
        warn_missing(path, "localization");
        file.whole_ = ordered_json::object();
    } else if (reading->text) {
        file.text_ = std::move(*reading->text);
        file.top_members_ = std::move(reading->top_members);
        file.fallback_ = std::move(reading->fallback);
    } else {
        warn_unusable(path, "localization");
        file.whole_ = ordered_json::object();
    }
    return file;
}

const ordered_json& LocalizationFile::whole() const {
    if (!whole_) {
        // The text was checked on reading; only running out of memory refuses it now.
        auto parsed = values::json_detail::parse_ordered(text_).value;
        whole_ = parsed ? std::move(*parsed) : ordered_json::object();
        std::string().swap(text_);
        top_members_.reset();
    }
    return *whole_;
}

std::optional<ordered_json> LocalizationFile::members(std::span<const std::string_view> codes) const {
    if (!whole_) {
        if (fallback_ &&
            std::all_of(codes.begin(), codes.end(), [](std::string_view c) { return c == DEFAULT_LOCALE; })) {
            std::optional<ordered_json> found = std::move(fallback_);
            fallback_.reset();
            return found;
        }
        // Nothing when the document is no object or a name needs unescaping: the parse answers.
        auto found = top_members_ ? values::json_detail::top_members_at(text_, *top_members_, codes)
                                  : values::json_detail::scan_top_members(text_, codes);
        if (found) return found;
    }
    if (!whole().is_object()) return std::nullopt;
    ordered_json found = ordered_json::object();
    for (const auto& [code, texts] : whole_->items()) {
        if (std::find(codes.begin(), codes.end(), code) != codes.end()) found[code] = texts;
    }
    return found;
}

ordered_json LocalizationFile::languages(std::span<const std::string_view> codes) const {
    auto found = members(codes);
    if (!found || (found->empty() && !whole().empty())) return whole();
    return std::move(*found);
}

bool LocalizationFile::offers(std::string_view code) const {
    if (code == DEFAULT_LOCALE) return true;
    if (!supported(code)) return false;
    if (const auto known = offered_.find(code); known != offered_.end()) return known->second;
    const std::string_view asked[] = {code};
    bool offered = false;
    if (const auto found = members(asked)) {
        const auto texts = found->find(std::string(code));
        offered = texts != found->end() && has_texts(*texts);
    }
    offered_.emplace(std::string(code), offered);
    return offered;
}

}  // namespace quelvar::config
