/*
 * Judges the patch in a game folder by weighing the file version inside dwrite.dll against the
 * build numbers in two text files. The upper half is a bounds-checked PE reader whose helpers
 * report trouble by throwing PeError, which read_pe_version turns into an error text. The middle
 * half-dozen text helpers turn the manifest and the log into the same CspTextReading, with build 0
 * standing for "none found". get_csp_status runs last over these readers: a binary below the
 * minimum settles the answer first, then the manifest, then the log, then the binary alone. No
 * state is kept between calls.
 */
#include "services/session/csp_status.h"

#include <QChar>
#include <QList>
#include <QString>

#include <limits>
#include <utility>
#include <vector>

#include "core/atomic_file.h"
#include "core/ini.h"
#include "core/log/logger.h"
#include "core/values.h"
#include "platform/game_fs.h"
#include "platform/mapped_file.h"

namespace quelvar::session {

namespace fs = std::filesystem;

namespace {

// The extension's text files are a few hundred bytes; anything near this is not one of them.
constexpr std::uintmax_t kMaxTextFileBytes = 16u * 1024 * 1024;

// ---------------------------------------------------------------- PE image

// The loader refuses more sections than this; a count above it is a lie.
constexpr std::uint32_t kMaxSections = 96;
// Far more entries than any real resource directory holds, and few enough to scan quickly.
constexpr std::uint32_t kMaxDirectoryEntries = 4096;
// In a resource directory entry's target this bit tells a further directory (set) from a data
// entry (clear); the remaining 31 bits are the offset from the resource root.
constexpr std::uint32_t kHighBit = 0x80000000u;
constexpr std::uint32_t kVersionResourceType = 16;
constexpr std::uint32_t kVersionResourceId = 1;
// Thirteen 32-bit fields; the version is taken from the third and fourth of them.
constexpr std::uint64_t kFixedFileInfoSize = 52;

// Not derived from std::exception, so it needs a handler of its own. It must not leave
// read_pe_version, whose callers are promised that nothing is thrown.
struct PeError {
    std::string text;
};

// Bounds-checked little-endian access to the file's bytes. It holds only a view, so the bytes must
// outlive it.
class Image {
public:
    explicit Image(std::string_view bytes) : bytes_(bytes) {}

    // The order of the two tests matters: once offset is known to be within the size, the
    // subtraction cannot wrap. Adding offset and length instead could overflow for values taken
    // from a damaged file. With 100 bytes, offset 98 and length 2 pass, length 3 throws.
    void need(std::uint64_t offset, std::uint64_t length, const char* what) const {
        if (offset > bytes_.size() || length > bytes_.size() - offset)
            throw PeError{std::string(what) + " lies past the end of the file"};
    }
    std::uint16_t u16(std::uint64_t offset, const char* what) const {
        need(offset, 2, what);
        // Going through unsigned bytes keeps values above 0x7F from being sign-extended, and
        // reading one byte at a time works at odd offsets and on a host of either byte order.
        const auto* p = reinterpret_cast<const unsigned char*>(bytes_.data() + offset);
        return static_cast<std::uint16_t>(p[0] | p[1] << 8);
    }
    std::uint32_t u32(std::uint64_t offset, const char* what) const {
        return static_cast<std::uint32_t>(u16(offset, what)) | static_cast<std::uint32_t>(u16(offset + 2, what)) << 16;
    }
    bool has(std::uint64_t offset, std::string_view text) const {
        // substr throws std::out_of_range for a start past the end, hence the test before it. A
        // start exactly at the end gives an empty view, which simply does not match.
        return offset <= bytes_.size() && bytes_.substr(static_cast<std::size_t>(offset)).starts_with(text);
    }

private:
    std::string_view bytes_;
};

// The part of a section header needed to turn an address in the loaded image (RVA) into a place in
// the file.
struct SectionSpan {
    std::uint32_t virtual_address = 0;
    std::uint32_t raw_size = 0;
    std::uint32_t raw_offset = 0;
};

// The file offset of `length` bytes at `rva`, all inside one section's data in the file.
std::uint64_t file_offset(const Image& image, const std::vector<SectionSpan>& sections, std::uint64_t rva,
                          std::uint64_t length, const char* what) {
    // Example: a section at address 0x1000 with 0x200 raw bytes at file offset 0x400 maps rva
    // 0x1010 to 0x410. The raw size is the limit, not the size in memory, because only raw bytes
    // exist in the file.
    for (const SectionSpan& section : sections) {
        if (rva < section.virtual_address) continue;
        const std::uint64_t inside = rva - section.virtual_address;
        if (inside >= section.raw_size) continue;
        // inside is below raw_size here, so the difference is at least 1 and cannot wrap.
        if (length > section.raw_size - inside) throw PeError{std::string(what) + " runs past its section"};
        const std::uint64_t offset = section.raw_offset + inside;
        // The section's own offset and size are claims from the file too, so the result is checked
        // once more against the real length.
        image.need(offset, length, what);
        return offset;
    }
    throw PeError{std::string(what) + " lies in no section of the file"};
}

// name is a numeric id, or has its high bit set when the entry is named by a string; target is
// read with kHighBit.
struct DirectoryEntry {
    std::uint32_t name = 0;
    std::uint32_t target = 0;
};

// The entries of the resource directory at `offset` (relative to the resource root).
std::vector<DirectoryEntry> read_directory(const Image& image, const std::vector<SectionSpan>& sections,
                                           std::uint32_t root_rva, std::uint32_t offset, const char* what) {
    const std::uint64_t header = file_offset(image, sections, std::uint64_t{root_rva} + offset, 16, what);
    // Entries named by strings and entries named by ids are counted separately and stored one
    // after the other. The sum can reach 131070, which is why it is held in 32 bits.
    const std::uint32_t count =
        std::uint32_t{image.u16(header + 12, what)} + std::uint32_t{image.u16(header + 14, what)};
    // Checked before the reserve below, so a false count cannot ask for a large allocation.
    if (count > kMaxDirectoryEntries)
        throw PeError{std::string(what) + " claims " + std::to_string(count) + " entries"};
    std::vector<DirectoryEntry> entries;
    // Returns before the next lookup, since an empty directory may end exactly where its section
    // ends and an address there belongs to no section. Callers test for the empty list.
    if (count == 0) return entries;
    // Looks up the array as one range, 8 bytes an entry, so it must lie wholly in one section and
    // the loop can use plain offsets from first.
    const std::uint64_t first =
        file_offset(image, sections, std::uint64_t{root_rva} + offset + 16, std::uint64_t{count} * 8, what);
    entries.reserve(count);
    for (std::uint32_t k = 0; k < count; ++k)
        entries.push_back({image.u32(first + 8ull * k, what), image.u32(first + 8ull * k + 4, what)});
    return entries;
}

// The offset of the next level's directory an entry points to.
std::uint32_t subdirectory(const DirectoryEntry& entry, const char* what) {
    if ((entry.target & kHighBit) == 0) throw PeError{std::string(what) + " is data where a directory belongs"};
    return entry.target & ~kHighBit;
}

// Follows the headers to the resource root, walks down to the version block and takes four 16-bit
// parts from it. Any structure that does not fit ends the walk with a PeError; allocation failures
// pass through as standard exceptions.
PeVersion read_version_or_throw(std::string_view bytes) {
    const Image image(bytes);
    if (!image.has(0, "MZ")) throw PeError{"no MZ signature"};
    const std::uint32_t pe = image.u32(0x3C, "the DOS header");
    // The explicit length 4 is needed: built from the bare literal, the view would stop at the
    // first NUL and compare only "PE".
    if (!image.has(pe, std::string_view("PE\0\0", 4))) throw PeError{"no PE signature where the DOS header points"};

    // The file header follows the 4-byte signature and is 20 bytes long; the optional header
    // starts right after it.
    const std::uint64_t coff = std::uint64_t{pe} + 4;
    const std::uint32_t section_count = image.u16(coff + 2, "the file header");
    const std::uint32_t optional_size = image.u16(coff + 16, "the file header");
    const std::uint64_t optional = coff + 20;
    const std::uint16_t magic = image.u16(optional, "the optional header");
    std::uint64_t directories = 0;
    // 0x10B is the 32-bit image format, 0x20B the 64-bit one. Their wider address fields move the
    // data directories from 96 to 112; the directory count sits in the four bytes just before, at
    // 92 or 108.
    if (magic == 0x10B) {
        directories = 96;
    } else if (magic == 0x20B) {
        directories = 112;
    } else {
        throw PeError{"unknown optional header kind " + std::to_string(magic)};
    }
    const std::uint32_t directory_count = image.u32(optional + directories - 4, "the optional header");
    // The resource directory is the entry with index 2, so at least three must be declared and all
    // three must fit in the optional header: 96 + 24 = 120 bytes for a 32-bit image, 136 for a
    // 64-bit one.
    if (directory_count <= 2 || directories + 3 * 8 > optional_size) throw PeError{"no resource directory"};
    const std::uint32_t resource_rva = image.u32(optional + directories + 16, "the data directories");
    if (resource_rva == 0) throw PeError{"no resource directory"};

    if (section_count > kMaxSections)
        throw PeError{"the file header claims " + std::to_string(section_count) + " sections"};
    // The table starts after the declared optional header size, not after a fixed one. Each header
    // takes 40 bytes, so the cap on sections limits the table to 3840.
    const std::uint64_t table = optional + optional_size;
    image.need(table, std::uint64_t{section_count} * 40, "the section table");
    std::vector<SectionSpan> sections;
    for (std::uint32_t k = 0; k < section_count; ++k) {
        const std::uint64_t at = table + 40ull * k;
        // The three fields are given in the order SectionSpan declares them: address, raw size,
        // raw offset.
        sections.push_back({image.u32(at + 12, "the section table"), image.u32(at + 16, "the section table"),
                            image.u32(at + 20, "the section table")});
    }

    // Three levels and no more: type, name, language. A loop in the tree ends at the third.
    const auto types = read_directory(image, sections, resource_rva, 0, "the resource root");
    const DirectoryEntry* version_type = nullptr;
    // A type named by a string has the high bit set in name and so can never equal the id looked
    // for.
    for (const auto& entry : types)
        if (entry.name == kVersionResourceType) {
            version_type = &entry;
            break;
        }
    if (version_type == nullptr) throw PeError{"no version resource"};

    const auto names = read_directory(image, sections, resource_rva,
                                      subdirectory(*version_type, "the version resource"), "the version resource");
    if (names.empty()) throw PeError{"no version resource"};
    // Starts from the first name, which stays chosen when no entry carries the usual id. The
    // emptiness test above is what makes front() valid.
    const DirectoryEntry* name = &names.front();
    for (const auto& entry : names)
        if (entry.name == kVersionResourceId) {
            name = &entry;
            break;
        }
    const auto languages = read_directory(image, sections, resource_rva, subdirectory(*name, "the version resource"),
                                          "the version resource's languages");
    if (languages.empty()) throw PeError{"no version resource"};
    // At the third level the target must be a data entry; subdirectory() demands the opposite at
    // the two levels above.
    if (languages.front().target & kHighBit) throw PeError{"the version resource is a directory where data belongs"};

    const std::uint64_t data_entry =
        file_offset(image, sections, std::uint64_t{resource_rva} + languages.front().target, 16,
                    "the version resource's data entry");
    // Unlike the offsets inside the tree, this address counts from the start of the image, so the
    // resource root is not added when it is looked up below.
    const std::uint32_t data_rva = image.u32(data_entry, "the version resource's data entry");
    const std::uint32_t data_size = image.u32(data_entry + 4, "the version resource's data entry");
    // Six bytes are the block's three 16-bit header fields, the least that can be examined.
    if (data_size < 6) throw PeError{"the version resource is too short"};
    const std::uint64_t block = file_offset(image, sections, data_rva, data_size, "the version resource");

    // VS_VERSIONINFO: length, value length, type, the key in UTF-16 up to its NUL, padding to
    // 32 bits, then the value, VS_FIXEDFILEINFO.
    const std::uint64_t length = image.u16(block, "the version block");
    const std::uint64_t value_length = image.u16(block + 2, "the version block");
    // From here on offsets are held against length, which must itself fit in the resource, so the
    // reads below stay within the range already looked up.
    if (length > data_size || length < 6) throw PeError{"the version block's length does not fit its resource"};
    std::uint64_t key_end = 6;
    while (true) {
        // Tested before each read, so a key without a terminator ends in an error at the block's
        // end and the loop always finishes.
        if (key_end + 2 > length) throw PeError{"the version block's key has no end"};
        if (image.u16(block + key_end, "the version block") == 0) break;
        key_end += 2;
    }
    // Skips the terminator and rounds up to a multiple of 4. The usual key VS_VERSION_INFO takes
    // 30 bytes, so its NUL is at 36, the key ends at 38 and the value starts at 40.
    const std::uint64_t value = (key_end + 2 + 3) & ~std::uint64_t{3};
    if (value_length < kFixedFileInfoSize || value + kFixedFileInfoSize > length)
        throw PeError{"the version block holds no fixed file information"};
    // Each 32-bit word packs two parts, the higher one in the upper half: 0x00000003 and
    // 0x00000001 give 0.3.0.1.
    const std::uint32_t ms = image.u32(block + value + 8, "the fixed file information");
    const std::uint32_t ls = image.u32(block + value + 12, "the fixed file information");
    return {static_cast<std::uint16_t>(ms >> 16), static_cast<std::uint16_t>(ms & 0xFFFF),
            static_cast<std::uint16_t>(ls >> 16), static_cast<std::uint16_t>(ls & 0xFFFF)};
}

// ---------------------------------------------------------------- text files

struct TextRead {
    std::optional<std::string> text;  // UTF-8, every broken sequence one U+FFFD, a BOM kept
    // Why there is no text; empty when there is one.
    std::string error;
};

TextRead read_text(const fs::path& path) {
    files::ReadOutcome read = files::read_regular_file(path, kMaxTextFileBytes);
    if (!read.bytes) return {std::nullopt, read.error};
    return {values::replace_invalid_utf8(*read.bytes), {}};
}

// Lines as the files are read on Windows: CR LF, LF and a lone CR each end one.
std::vector<std::string_view> split_text_lines(std::string_view text) {
    // The lines are views into text, which must outlive them. A line end at the very end adds no
    // empty last line: "a\r\n\nb\n" gives "a", "" and "b".
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
        // Steps over the LF of a CR LF pair, which would otherwise count as an additional empty
        // line.
        if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
    }
    return lines;
}

// The first pass: the whole file as strict INI. Nothing when it cannot be read that way, or
// when its [VERSION] section gives neither a version nor a build.
std::optional<CspTextReading> manifest_as_ini(std::string_view text, std::string_view label) {
    ini::Dialect dialect;
    dialect.inline_comments = false;  // a comment after a value is part of the value
    dialect.lower_case_keys = true;   // keys match without regard to case
    dialect.strict = false;           // a repeated section or key: the later value wins
    const ini::ParseOutcome parsed = ini::parse_document(text, dialect);
    // A failed parse is not final: the caller goes on to manifest_by_lines.
    if (!parsed.document) {
        logging::logger()->debug("ConfigParser failed for {}, trying line parser: {}", label, parsed.error);
        return std::nullopt;
    }
    const ini::Section* section = parsed.document->find("VERSION");
    if (section == nullptr) return std::nullopt;
    CspTextReading reading;
    // Asked for in lower case because the dialect above folds the keys.
    if (const std::string* version = section->find("shaders_patch")) reading.version = *version;
    if (const std::string* build = section->find("shaders_patch_build"))
        reading.build = digits_value(*build).value_or(0);
    // A version alone is enough to accept this pass, even an empty text; the build then stays 0
    // and the line pass is not tried.
    if (reading.version || reading.build > 0) return reading;
    return std::nullopt;
}

// The second pass: any line of a [VERSION] section (spelled in any case) with "=", comments
// after ";" or "#" cut off. Later lines override earlier ones.
CspTextReading manifest_by_lines(std::string_view text) {
    CspTextReading reading;
    bool in_version = false;
    for (const std::string_view raw : split_text_lines(text)) {
        const std::string line = values::trim(raw);
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            // Any other section header switches the flag off again, so keys of the same name
            // elsewhere are ignored.
            in_version = values::to_upper(values::trim(std::string_view(line).substr(1, line.size() - 2))) == "VERSION";
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!in_version || equals == std::string::npos) continue;
        // A line commented out as ";SHADERS_PATCH=1" yields the key ";SHADERS_PATCH", which
        // matches neither name.
        const std::string key = values::to_upper(values::trim(std::string_view(line).substr(0, equals)));
        std::string_view value = std::string_view(line).substr(equals + 1);
        // Without a mark find gives npos and substr keeps the whole text. After both cuts the
        // value ends at whichever mark came first: "0.2.4 # a ; b" leaves "0.2.4".
        value = value.substr(0, value.find(';'));
        value = value.substr(0, value.find('#'));
        const std::string trimmed = values::trim(value);
        if (key == "SHADERS_PATCH") {
            // An empty later value clears an earlier version, while a build line without digits
            // leaves the earlier build in place.
            reading.version = trimmed.empty() ? std::nullopt : std::optional<std::string>(trimmed);
        } else if (key == "SHADERS_PATCH_BUILD") {
            if (const auto build = digits_value(trimmed)) reading.build = *build;
        }
    }
    return reading;
}

// A missing file and one that gives no facts look the same to the caller: an empty reading with
// build 0. must_be_regular selects whether the path must be a regular file or merely exist.
CspTextReading text_file_or_nothing(const std::optional<fs::path>& path, bool must_be_regular,
                                    CspTextReading (*reader)(const fs::path&)) {
    if (!path) return {};
    if (must_be_regular ? !platform::is_regular_file(*path) : !platform::path_exists(*path)) return {};
    return reader(*path);
}

}  // namespace

// ---------------------------------------------------------------- the record

CspStatus::CspStatus(bool installed, std::optional<std::string> version, std::int64_t build, bool is_outdated,
                     std::string detection_source, std::optional<PeVersion> pe_version)
    : installed(installed),
      version(std::move(version)),
      build(build),
      is_outdated(is_outdated),
      detection_source(std::move(detection_source)),
      pe_version(pe_version) {}

CspStatus CspStatus::missing() { return CspStatus(false, std::nullopt, 0, false, "missing"); }

std::string CspStatus::display_version() const {
    if (!installed) return "not_installed";
    const std::string text = version.value_or("");
    const std::string number = std::to_string(build);
    if (!text.empty() && build > 0) {
        // Avoids naming the build twice: version "0.2.4 (4053)" with build 4053 is returned as it
        // stands.
        if (text.find("build " + number) != std::string::npos || text.find("(" + number + ")") != std::string::npos)
            return text;
        return text + " (build " + number + ")";
    }
    if (!text.empty()) return text;
    if (build > 0) return "build " + number;
    if (pe_version) return dotted_version(*pe_version);
    return "unknown";
}

// ---------------------------------------------------------------- readers

std::string dotted_version(const PeVersion& version) {
    std::string text;
    for (std::size_t k = 0; k < version.size(); ++k) text += (k ? "." : "") + std::to_string(version[k]);
    return text;
}

std::string parenthesised_version(const PeVersion& version) {
    std::string text = "(";
    for (std::size_t k = 0; k < version.size(); ++k) text += (k ? ", " : "") + std::to_string(version[k]);
    return text + ")";
}

bool is_below_min_pe_version(const PeVersion& version) {
    // Arrays compare part by part from the left, so 0.2.9 is below 0.3.0, while 0.3.0 itself is
    // not.
    return std::array<std::uint16_t, 3>{version[0], version[1], version[2]} < MIN_CSP_PE_VERSION;
}

PeVersionReading read_pe_version(std::string_view image) {
    try {
        return {read_version_or_throw(image), {}};
    } catch (const PeError& error) {
        // Two handlers are needed: this one for malformed images, the next for standard exceptions
        // such as a failed allocation.
        return {std::nullopt, error.text};
    } catch (const std::exception& error) {
        return {std::nullopt, error.what()};
    }
}

std::optional<PeVersion> _get_pe_file_version(const fs::path& dll_path) {
    if (!platform::is_regular_file(dll_path)) return std::nullopt;
    // The mapping must stay alive while read_pe_version works on a view of it. The returned
    // version is a copy and does not depend on it.
    const platform::MappedFile mapped = platform::MappedFile::open(dll_path);
    PeVersionReading reading =
        mapped.ok() ? read_pe_version(mapped.bytes()) : PeVersionReading{std::nullopt, mapped.error()};
    if (!reading.version)
        logging::logger()->debug("Failed to read PE version for {}: {}", dll_path.string(), reading.error);
    return reading.version;
}

std::optional<std::int64_t> digits_value(std::string_view text) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    const QString decoded = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    bool any = false;
    std::int64_t value = 0;
    // Walks whole code points, so a digit stored as a surrogate pair counts once. "b4,053" gives
    // 4053.
    for (const char32_t code_point : decoded.toUcs4()) {
        // Superscripts and other numerals that are not decimal digits belong to other categories
        // and are dropped here.
        if (QChar::category(code_point) != QChar::Number_DecimalDigit) continue;
        const int digit = QChar::digitValue(code_point);
        if (digit < 0) continue;
        any = true;
        // Tests before multiplying, so the signed value never overflows. Once at the maximum it
        // stays there, since any further digit fails the same test.
        value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
    }
    if (!any) return std::nullopt;
    return value;
}

CspTextReading parse_manifest_text(std::string_view bytes, std::string_view label) {
    // Needed for callers that pass raw bytes; text already decoded by _parse_manifest comes
    // through unchanged. Both passes work on this one string.
    const std::string text = values::replace_invalid_utf8(bytes);
    if (auto reading = manifest_as_ini(text, label)) return *reading;
    return manifest_by_lines(text);
}

CspTextReading _parse_manifest(const fs::path& manifest_path) {
    const TextRead read = read_text(manifest_path);
    if (!read.text) {
        // Both readings open the file; neither can.
        logging::logger()->debug("ConfigParser failed for {}, trying line parser: {}", manifest_path.string(),
                                 read.error);
        logging::logger()->debug("Error parsing CSP manifest at {}: {}", manifest_path.string(), read.error);
        return {};
    }
    return parse_manifest_text(*read.text, manifest_path.string());
}

CspTextReading parse_installed_log_text(std::string_view bytes) {
    CspTextReading reading;
    const std::string text = values::replace_invalid_utf8(bytes);
    for (const std::string_view raw : split_text_lines(text)) {
        const std::string line = values::trim(raw);
        // The prefix must be in lower case and start the trimmed line, unlike the manifest's keys,
        // which match in any case.
        if (line.starts_with("version:")) {
            // Cuts at the first colon only, so later colons stay in the value.
            const std::string value = values::trim(std::string_view(line).substr(line.find(':') + 1));
            reading.version = value.empty() ? std::nullopt : std::optional<std::string>(value);
        } else if (line.starts_with("build:")) {
            if (const auto build = digits_value(values::trim(std::string_view(line).substr(line.find(':') + 1))))
                reading.build = *build;
        }
        // Until both facts are known a later line replaces an earlier one; after that the rest is
        // ignored. "version: 0.2.3", "version: 0.2.4", "build: 4053" gives 0.2.4 with 4053.
        if (reading.version && reading.build > 0) break;
    }
    return reading;
}

CspTextReading _parse_installed_log(const fs::path& log_path) {
    const TextRead read = read_text(log_path);
    if (!read.text) {
        logging::logger()->debug("Error parsing CSP installed.log at {}: {}", log_path.string(), read.error);
        return {};
    }
    return parse_installed_log_text(*read.text);
}

// ---------------------------------------------------------------- the verdict

CspStatus get_csp_status(const fs::path& ac_path) {
    // Each return below is one rung of a fixed order of evidence, so moving a block changes which
    // source wins. Without a regular dwrite.dll the text files are not consulted at all.
    if (ac_path.empty()) return CspStatus::missing();
    const std::optional<fs::path> dll = platform::resolve_path(ac_path, {"dwrite.dll"});
    if (!dll || !platform::is_regular_file(*dll)) return CspStatus::missing();

    // Nothing here means the version could not be read, not that the patch is absent; the text
    // files can still decide.
    const std::optional<PeVersion> pe_ver = _get_pe_file_version(*dll);
    const std::optional<fs::path> manifest =
        platform::resolve_path(ac_path, {"extension", "config", "data_manifest.ini"});
    const std::optional<fs::path> log = platform::resolve_path(ac_path, {"extension", "installed.log"});
    const auto logger = logging::logger();

    // The library's own version outranks any text file: an old binary with a fresh text file
    // is an old installation.
    if (pe_ver && is_below_min_pe_version(*pe_ver)) {
        const CspTextReading from_manifest = text_file_or_nothing(manifest, true, _parse_manifest);
        const CspTextReading from_log = text_file_or_nothing(log, false, _parse_installed_log);
        // Build and version are chosen separately, the manifest first for each, so the two may
        // come from different files.
        const std::int64_t text_build = from_manifest.build != 0 ? from_manifest.build : from_log.build;
        const std::optional<std::string> text_ver =
            from_manifest.version && !from_manifest.version->empty() ? from_manifest.version : from_log.version;
        std::string reported_ver;
        std::int64_t reported_build = 0;
        if (text_build >= MIN_CSP_BUILD) {
            reported_ver = dotted_version(*pe_ver);
        } else {
            reported_ver = text_ver && !text_ver->empty() ? *text_ver : dotted_version(*pe_ver);
            reported_build = text_build;
        }
        logger->info("CSP binary veto engaged: dwrite.dll PE {} < ({}, {}, {}) (manifest_build={}, reported_ver={})",
                     parenthesised_version(*pe_ver), MIN_CSP_PE_VERSION[0], MIN_CSP_PE_VERSION[1],
                     MIN_CSP_PE_VERSION[2], from_manifest.build, reported_ver);
        return CspStatus(true, reported_ver, reported_build, true, "pe_header", pe_ver);
    }

    // From here pe_ver is either unreadable or at least the minimum. Every branch of this block
    // returns, so an existing manifest, even an unreadable one, keeps installed.log from being
    // asked.
    if (manifest && platform::path_exists(*manifest)) {
        const CspTextReading m = _parse_manifest(*manifest);
        if (m.build >= MIN_CSP_BUILD) return CspStatus(true, m.version, m.build, false, "manifest", pe_ver);
        // A build that was found outranks the binary: 4052 is outdated even when the PE version
        // meets its minimum. Only a build of 0 lets the binary decide.
        if (m.build > 0) return CspStatus(true, m.version, m.build, true, "manifest", pe_ver);
        if (pe_ver) {
            logger->warn("CSP manifest build unparsed, accepted via PE >= 0.3.0: {}", parenthesised_version(*pe_ver));
            return CspStatus(true, m.version, 0, false, "pe_header", pe_ver);
        }
        // pe_version is left at its default, as pe_ver is empty on this path.
        return CspStatus(true, m.version, 0, true, "unknown");
    }

    if (log && platform::path_exists(*log)) {
        const CspTextReading l = _parse_installed_log(*log);
        if (l.build >= MIN_CSP_BUILD) return CspStatus(true, l.version, l.build, false, "installed_log", pe_ver);
        // In contrast to the manifest, a low build here yields to the binary, and the log's
        // version text is withheld along with it.
        if (pe_ver) {
            logger->info("CSP installed.log has stale build {}, overridden by PE binary >= 0.3.0: {}", l.build,
                         parenthesised_version(*pe_ver));
            return CspStatus(true, std::nullopt, 0, false, "pe_header", pe_ver);
        }
        return CspStatus(true, l.version, l.build, true, "installed_log");
    }

    if (pe_ver) return CspStatus(true, std::nullopt, 0, false, "pe_header", pe_ver);
    // The library is there but nothing tells its age, so it counts as installed and outdated.
    return CspStatus(true, std::nullopt, 0, true, "unknown");
}

}  // namespace quelvar::session
