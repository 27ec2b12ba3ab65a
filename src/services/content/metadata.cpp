#include "services/content/metadata.h"

#include <QRegularExpression>
#include <QString>

#include <array>
#include <charconv>
#include <cmath>
#include <optional>

#include "core/json_parse.h"
#include "core/values.h"
#include "platform/game_fs.h"
#include "services/content/text.h"

namespace quelvar::content {

namespace {

namespace fs = std::filesystem;

QString to_qstring(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string to_std(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// The first capture of the pattern in the text, untrimmed.
std::optional<std::string> first_capture(const QString& text, const QRegularExpression& pattern) {
    const auto match = pattern.match(text);
    if (!match.hasMatch()) return std::nullopt;
    return to_std(match.captured(1));
}

// Patterns are compiled once per thread: the list builder reads from several workers.
const QRegularExpression& pattern(int which) {
    constexpr auto ci = QRegularExpression::CaseInsensitiveOption;
    constexpr auto cs = QRegularExpression::NoPatternOption;
    thread_local const std::array<QRegularExpression, 8> patterns = {
        QRegularExpression(R"re("name"\s*:\s*"([^"]+)")re", cs),
        QRegularExpression(R"re("version"\s*:\s*"([^"]+)")re", ci),
        QRegularExpression(R"re("author"\s*:\s*"([^"]+)")re", ci),
        QRegularExpression(R"re("pwratio"\s*:\s*"?([^",\n\r}]+)"?)re", ci),
        QRegularExpression(R"re("weight"\s*:\s*"?([^",\n\r}]+)"?)re", ci),
        QRegularExpression(R"re("bhp"\s*:\s*"?([^",\n\r}]+)"?)re", ci),
        QRegularExpression(R"re("pitboxes"\s*:\s*"?(?P<value>\d+)"?)re", cs),
        QRegularExpression(R"re("length"\s*:\s*"?(?P<value>[\d.,]+))re", cs),
    };
    return patterns[static_cast<std::size_t>(which)];
}

enum Pattern { kName, kVersion, kAuthor, kPwratio, kWeight, kBhp, kPitboxes, kLength };

// The file's text as the game's UI files are read, or nothing when it cannot be read.
std::optional<std::string> read_ui_text(const fs::path& path) {
    auto bytes = read_file_bytes(path);
    if (!bytes) return std::nullopt;
    return decode_lenient_text(std::move(*bytes));
}

// A document the shared reader refuses (broken, or nested past its limit) comes back discarded, so
// that the pattern reading takes over exactly as for any other broken file.
ordered_json parse_strict(const std::string& text) {
    return values::parse_json_text(text, values::Bom::Allow).value_or(ordered_json(ordered_json::value_t::discarded));
}

// Hand-written files put tabs and line breaks inside names; the lenient reading accepts them
// by escaping raw control characters inside strings before parsing.
ordered_json parse_lenient(const std::string& text, bool* strict_out = nullptr) {
    // What parses strictly parses the same leniently: escape only when that fails.
    auto strict = parse_strict(text);
    if (strict_out != nullptr) *strict_out = !strict.is_discarded();
    if (!strict.is_discarded()) return strict;
    std::string escaped;
    escaped.reserve(text.size());
    bool in_string = false;
    bool after_backslash = false;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (!in_string) {
            in_string = c == '"';
        } else if (after_backslash) {
            after_backslash = false;
        } else if (c == '\\') {
            after_backslash = true;
        } else if (c == '"') {
            in_string = false;
        } else if (byte < 0x20) {
            static constexpr char hex[] = "0123456789abcdef";
            escaped += "\\u00";
            escaped.push_back(hex[byte >> 4]);
            escaped.push_back(hex[byte & 0xF]);
            continue;
        }
        escaped.push_back(c);
    }
    return parse_strict(escaped);
}

// parse_strict building only the one member a reader wants of the document's top level: the same
// files accepted and refused, without the rest of the document built and thrown away.
ordered_json parse_strict_member(const std::string& text, std::string_view key) {
    const std::array<std::string_view, 1> kept = {key};
    return values::parse_json_members(text, values::Bom::Allow, kept)
        .value_or(ordered_json(ordered_json::value_t::discarded));
}

bool is_document(const ordered_json& document) { return !document.is_discarded(); }

// A value's text for the fields that treat falsy values as absent.
std::string present_text(const ordered_json& object, std::string_view key) {
    const auto it = object.find(key);
    if (it == object.end() || !values::is_truthy(*it)) return {};
    return values::trim(it->is_string() ? it->get<std::string>() : values::to_text(*it));
}

// path/file_name, the file name matched without regard to case.
fs::path join_ui_file(const fs::path& path, std::string_view file_name) {
    if (auto found = platform::find_child(path, file_name)) return *found;
    return path / fs::path(std::string(file_name));
}

// The text of path/file_name, the file name matched as join_ui_file matches it. A file that
// opens under the name as written is the one find_child would pick, so the usual case reads
// at once, with no lookup before it; any failure takes the full lookup.
std::optional<std::string> read_ui_file(const fs::path& path, std::string_view file_name) {
    if (auto text = read_ui_text(path / fs::path(std::string(file_name)))) return text;
    return read_ui_text(join_ui_file(path, file_name));
}

// A real in fixed notation, so that cleaning it never glues exponent digits onto it.
std::string fixed_text(double value) {
    std::array<char, 400> buffer{};
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
    if (written.ec != std::errc{}) return {};
    return std::string(buffer.data(), written.ptr);
}

std::string length_source_text(const ordered_json& raw) {
    if (raw.is_string()) return raw.get<std::string>();
    if (raw.is_number_float()) return fixed_text(raw.get<double>());
    return values::to_text(raw);
}

// What the opening step of both UI readers leaves for the fields of one kind: the document
// when the file is a JSON object, else the raw text for the patterns.
struct OpenedUiFile {
    ordered_json document;
    QString raw;          // only without a document
    bool strict = false;  // the document parsed without escaping
};

// The opening both UI readers share: the file read as the game's UI files are, parsed leniently,
// and the fields every UI file carries (name, version, author) taken from the document or, when
// it is no JSON object, from the patterns over its text. Nothing when the file cannot be read.
template <typename Record>
std::optional<OpenedUiFile> open_ui_file(const fs::path& file, Record& record) {
    const auto text = read_ui_text(file);
    if (!text) return std::nullopt;
    OpenedUiFile opened;
    opened.document = parse_lenient(*text, &opened.strict);
    if (opened.document.is_object()) {
        record.name = present_text(opened.document, "name");
        record.version = present_text(opened.document, "version");
        const std::string author = present_text(opened.document, "author");
        record.author = author.empty() ? "Mod" : author;
        return opened;
    }
    opened.raw = to_qstring(*text);
    record.name = values::trim(first_capture(opened.raw, pattern(kName)).value_or(""));
    record.version = values::trim(first_capture(opened.raw, pattern(kVersion)).value_or(""));
    if (auto author = first_capture(opened.raw, pattern(kAuthor))) record.author = values::trim(*author);
    return opened;
}

}  // namespace

std::string normalize_track_length_m(const ordered_json& raw) {
    if (raw.is_null() || (raw.is_string() && raw.get_ref<const std::string&>().empty())) return {};
    std::string cleaned;
    for (const char c : length_source_text(raw)) {
        if (c >= '0' && c <= '9') {
            cleaned.push_back(c);
        } else if (c == '.' || c == ',') {
            cleaned.push_back('.');
        }
    }
    if (cleaned.empty()) return {};
    // Only the first separator is the decimal point: "1,234.5" is 1.2345 km.
    if (const auto first = cleaned.find('.'); first != std::string::npos) {
        std::string rest = cleaned.substr(first + 1);
        std::erase(rest, '.');
        cleaned = cleaned.substr(0, first + 1) + rest;
    }
    const auto value = values::parse_real(cleaned);
    if (!value || !std::isfinite(*value) || *value <= 0.0) return {};
    // Real layouts are never shorter than about 100 m: smaller values are kilometres.
    const double metres = *value < 100.0 ? *value * 1000.0 : *value;
    const double rounded = values::round_half_even(metres);
    if (!std::isfinite(rounded) || rounded <= 0.0) return {};
    std::array<char, 400> buffer{};
    const auto written =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), rounded, std::chars_format::fixed, 0);
    if (written.ec != std::errc{}) return {};
    return std::string(buffer.data(), written.ptr);
}

std::string get_track_pitboxes(const fs::path& track_ui_path) {
    const auto text = read_ui_text(track_ui_path);
    if (!text) return {};
    const auto document = parse_strict_member(*text, "pitboxes");
    if (is_document(document)) {
        if (!document.is_object()) return {};
        const auto it = document.find("pitboxes");
        if (it == document.end()) return {};
        if (it->is_string()) return values::trim(it->get<std::string>());
        // A count written as a number; anything else says nothing about pit boxes.
        return it->is_number() ? values::to_text(*it) : std::string();
    }
    return values::trim(first_capture(to_qstring(*text), pattern(kPitboxes)).value_or(""));
}

std::string get_track_length(const fs::path& track_ui_path) {
    const auto text = read_ui_text(track_ui_path);
    if (!text) return {};
    const auto document = parse_strict_member(*text, "length");
    if (is_document(document)) {
        if (!document.is_object()) return {};
        const auto it = document.find("length");
        return it == document.end() ? std::string() : normalize_track_length_m(*it);
    }
    const auto capture = first_capture(to_qstring(*text), pattern(kLength));
    return capture ? normalize_track_length_m(*capture) : std::string();
}

ordered_json get_real_name(const fs::path& path, std::string_view file_name, const ordered_json& default_value) {
    const auto text = read_ui_file(path, file_name);
    if (!text) return default_value;
    const auto document = parse_strict_member(*text, "name");
    if (is_document(document)) {
        if (!document.is_object()) return default_value;
        const auto it = document.find("name");
        return it == document.end() ? default_value : *it;
    }
    const auto capture = first_capture(to_qstring(*text), pattern(kName));
    return capture ? ordered_json(*capture) : default_value;
}

namespace {

// The value of `key` in a UI file's text, as get_ui_json_value gives it.
std::string ui_json_value(const std::optional<std::string>& text, std::string_view key,
                          std::string_view default_value) {
    if (!text) return std::string(default_value);
    const auto document = parse_strict_member(*text, key);
    if (is_document(document)) {
        if (!document.is_object()) return std::string(default_value);
        const auto it = document.find(key);
        if (it == document.end()) return values::trim(default_value);
        if (it->is_null()) return std::string(default_value);
        return values::trim(it->is_string() ? it->get<std::string>() : values::to_text(*it));
    }
    const QRegularExpression search("\"" + QRegularExpression::escape(to_qstring(key)) + R"re("\s*:\s*"([^"]+)")re",
                                    QRegularExpression::CaseInsensitiveOption);
    const auto capture = first_capture(to_qstring(*text), search);
    return capture ? values::trim(*capture) : std::string(default_value);
}

}  // namespace

std::string get_ui_json_value(const fs::path& path, std::string_view file_name, std::string_view key,
                              std::string_view default_value) {
    return ui_json_value(read_ui_file(path, file_name), key, default_value);
}

std::string get_ui_author(const fs::path& path, std::string_view file_name, std::string_view default_value) {
    std::string author = get_ui_json_value(path, file_name, "author", default_value);
    return author.empty() ? std::string(default_value) : author;
}

std::string get_ui_version(const fs::path& path, std::string_view file_name, std::string_view default_value) {
    return get_ui_json_value(path, file_name, "version", default_value);
}

std::string get_ui_version_of_bytes(std::optional<std::string> bytes, std::string_view default_value) {
    if (!bytes) return std::string(default_value);
    return ui_json_value(decode_lenient_text(std::move(*bytes)), "version", default_value);
}

CarUiMetadata read_car_ui_metadata(const fs::path& ui_path_or_dir) {
    if (ui_path_or_dir.empty()) return {};
    fs::path candidate = ui_path_or_dir;
    if (platform::is_directory(ui_path_or_dir)) {
        // One listing answers both places the file may be.
        const platform::FolderListing folder(ui_path_or_dir);
        if (const auto* direct = folder.find("ui_car.json")) {
            candidate = direct->path();
        } else if (const auto* ui = folder.find("ui")) {
            if (auto nested = platform::find_child(ui->path(), "ui_car.json")) candidate = *nested;
        }
    }
    return read_car_ui_file(candidate);
}

TrackUiMetadata read_track_ui_metadata(const fs::path& track_ui_path) {
    if (track_ui_path.empty()) return {};
    fs::path candidate = track_ui_path;
    if (platform::is_directory(track_ui_path)) {
        if (auto direct = platform::find_child(track_ui_path, "ui_track.json")) candidate = *direct;
    }
    return read_track_ui_file(candidate);
}

CarUiMetadata read_car_ui_file(const fs::path& ui_car_json) {
    CarUiMetadata record;
    auto opened = open_ui_file(ui_car_json, record);
    if (!opened) return record;
    if (opened->document.is_object()) {
        const auto specs = opened->document.find("specs");
        if (specs != opened->document.end() && specs->is_object()) record.specs = *specs;
        record.raw = std::move(opened->document);
        return record;
    }
    for (const auto& [key, which] : {std::pair{"pwratio", kPwratio}, {"weight", kWeight}, {"bhp", kBhp}}) {
        if (auto value = first_capture(opened->raw, pattern(which))) record.specs[key] = values::trim(*value);
    }
    return record;
}

TrackUiMetadata read_track_ui_file(const fs::path& ui_track_json) {
    TrackUiMetadata record;
    auto opened = open_ui_file(ui_track_json, record);
    if (!opened) return record;
    if (opened->document.is_object()) {
        record.pitboxes = present_text(opened->document, "pitboxes");
        const auto length = opened->document.find("length");
        record.length = length != opened->document.end() && values::is_truthy(*length)
                            ? normalize_track_length_m(*length)
                            : std::string();
        record.raw = std::move(opened->document);
        record.raw_is_strict = opened->strict;
        return record;
    }
    record.pitboxes = values::trim(first_capture(opened->raw, pattern(kPitboxes)).value_or(""));
    if (auto length = first_capture(opened->raw, pattern(kLength))) record.length = normalize_track_length_m(*length);
    return record;
}

}  // namespace quelvar::content
