// Cross-checks our signed formats against an independent implementation.
//
//   quelvar-format-vectors write DIR   writes vectors made by this program into DIR
//   quelvar-format-vectors check DIR   reads vectors made elsewhere and checks our readers agree
//
// Both sides use the same layout: manifest.json names each file and what it must hold.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/values.h"
#include "services/progress/coop_codes.h"
#include "services/progress/crypto.h"
#include "services/progress/result_signature.h"
#include "services/progress/storage.h"

namespace progress = quelvar::progress;

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace {

// Moves signed data through files so that two implementations can be held against each other.
// Writing encodes fixed samples with the progress library, adds an altered copy of the save and
// one altered result line, and records in the manifest what a reader must find. Checking starts
// from that manifest, takes the other file names from it, decodes each file and gathers mismatches
// as text instead of stopping at the first. Other trouble, such as a file that cannot be opened,
// is thrown, and main turns both outcomes into exit codes.
constexpr const char* kSaveFile = "save.qvsave";
constexpr const char* kTamperedFile = "save_tampered.qvsave";
constexpr const char* kCoopFile = "coop_code.txt";
constexpr const char* kResultsFile = "results.txt";
constexpr const char* kManifestFile = "manifest.json";

// The values cover places where JSON implementations can part: text outside ASCII, an integer
// beyond 32 bits, a negative one, fractions exact in binary (0.25, 137.75), empty containers and
// escapes. The raw literal passes backslashes on unchanged, so the JSON parser resolves them.
ordered_json sample_document() {
    return ordered_json::parse(R"({
        "version": 3,
        "player": {"nickname": "Jürgen Øster", "country": "Ísland", "motto": "速さは正義 🏁"},
        "career": {
            "tier": "gt3",
            "credits": 1234567890123,
            "debt": -250,
            "ratio": 0.25,
            "unlocked": true,
            "retired": false,
            "sponsor": null,
            "history": [
                {"track": "spa", "car": "ks_ferrari_488_gt3", "position": 1, "laps": [138.5, 137.75]},
                {"track": "Сузука", "car": "ks_porsche_911_gt3_r", "position": 4, "laps": []}
            ]
        },
        "notes": "quote \" backslash \\ slash / tab \t newline \n end",
        "empty": {"list": [], "object": {}}
    })");
}

ordered_json sample_coop_record() {
    return ordered_json::parse(R"({
        "bundle_type": "invite",
        "tournament_id": "t-7f3a",
        "host": "Åsa Lindqvist",
        "stages": [{"track": "imola", "laps": 5}, {"track": "鈴鹿", "laps": 3}],
        "created": 1700000000
    })");
}

struct SampleLine {
    std::string message;
    std::string line_break;
    bool tamper;  // signed, then one byte of the message changed
};

// The third message itself contains text in the shape of a signature. A reader that cut there
// would return just "Note: a", so the line passes only if the tag appended at the end is the one
// split off.
std::vector<SampleLine> sample_lines() {
    return {
        {"2024-05-01 18:22:10 | Track: spa | Car: ks_ferrari_488_gt3 | Time: 2:18.456 | Position: 1", "\n", false},
        {"2024-05-01 18:40:02 | Driver: Jürgen Øster | Track: 鈴鹿 | Time: 1:59.001", "\r\n", false},
        {"Note: a | Sig: 0123456789abcdef | typed into a field", "\n", false},
        {"2024-05-01 19:03:44 | Track: monza | Position: 9", "\n", true},
    };
}

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what); }

std::string read_bytes(const fs::path& path) {
    // Binary mode keeps \r\n as it is, which the line break check relies on.
    std::ifstream in(path, std::ios::binary);
    if (!in) fail("cannot open " + path.string());
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// A protected file whose compressed part has one bit flipped, still in valid Base64.
std::string tampered_copy(const std::string& protected_bytes) {
    // The bit is flipped in the decoded bytes, which are then encoded again. A change to the
    // Base64 text itself could make it undecodable, and the file would be refused for that
    // instead.
    auto blob = progress::base64_decode_strict(std::string_view(protected_bytes).substr(progress::SAVE_MAGIC.size()));
    if (!blob || blob->size() <= 40) fail("cannot decode our own protected file");
    (*blob)[40] = static_cast<char>((*blob)[40] ^ 0x01);
    return std::string(progress::SAVE_MAGIC) + progress::base64_encode(*blob);
}

// A vector that could not be written ends the run with the system's words.
void must_write(const quelvar::files::WriteOutcome& outcome) {
    if (!outcome) fail(outcome.error);
}

void write_vectors(const fs::path& dir) {
    fs::create_directories(dir);
    const ordered_json document = sample_document();
    must_write(progress::write_protected_json(dir / kSaveFile, document));
    // Made from the bytes just written, so it must follow the intact save; it differs from it in
    // one bit of the decoded data.
    must_write(progress::atomic_write_bytes(dir / kTamperedFile, tampered_copy(read_bytes(dir / kSaveFile))));

    const ordered_json record = sample_coop_record();
    must_write(progress::atomic_write_bytes(dir / kCoopFile, progress::encode_coop_bundle(record)));

    std::string results;
    ordered_json lines = ordered_json::array();
    for (const SampleLine& sample : sample_lines()) {
        std::string stored = sample.message;
        const std::string tag = progress::compute_result_signature(sample.message);
        // The tag was computed above from the intact message and no longer fits: the last
        // character 9 (0x39) becomes 8 (0x38). Signing after the change would make the line valid.
        if (sample.tamper) stored.back() = static_cast<char>(stored.back() ^ 0x01);
        results += stored + std::string(progress::RESULT_SIG_SEP) + tag + sample.line_break;
        // The manifest holds the text as stored, after the change, because a reader must still
        // find that message where the signature fails.
        lines.push_back({{"message", stored}, {"line_break", sample.line_break}, {"valid", !sample.tamper}});
    }
    must_write(progress::atomic_write_bytes(dir / kResultsFile, results));

    const ordered_json manifest = {
        {"save", {{"file", kSaveFile}, {"document", document}}},
        {"tampered_save", {{"file", kTamperedFile}}},
        {"coop", {{"file", kCoopFile}, {"record", record}}},
        {"results", {{"file", kResultsFile}, {"lines", lines}}},
    };
    // Written last: an earlier failure throws, so a new manifest appears only after the files it
    // describes.
    must_write(progress::write_json_file(dir / kManifestFile, manifest));
}

// Lines of a file, each with its line break.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        // The break stays with its line, and a last line without one runs to the end: "a\r\nb"
        // gives "a\r\n" and "b". Text that ends in a break adds no empty line.
        const std::size_t stop = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(start, stop - start));
        start = stop;
    }
    return lines;
}

std::vector<std::string> check_vectors(const fs::path& dir) {
    std::vector<std::string> problems;
    const auto manifest = quelvar::values::read_json_file(dir / kManifestFile, quelvar::values::Bom::Reject);
    // Nothing can be compared without a manifest, so this is the single problem returned. A
    // manifest that lacks an entry makes at() throw further down instead.
    if (!manifest || !manifest->is_object()) return {"cannot read " + (dir / kManifestFile).string()};
    const ordered_json& m = *manifest;

    // Comparing ordered_json values includes the order of keys, so a reader that sorts them fails
    // even when the values are equal.
    const fs::path save = dir / m.at("save").at("file").get<std::string>();
    const progress::ProtectedRead read = progress::read_protected_json(save);
    if (read.status != progress::ProtectedReadStatus::ok) {
        problems.push_back(save.string() + ": status " + std::string(progress::to_word(read.status)) + ", expected ok");
    } else if (*read.data != m.at("save").at("document")) {
        problems.push_back(save.string() + ": document differs: " + read.data->dump());
    }

    const fs::path tampered = dir / m.at("tampered_save").at("file").get<std::string>();
    // A fallback is offered here, and the reader must not return even that: for a tampered file
    // data has to be empty.
    const progress::ProtectedRead bad = progress::read_protected_json(tampered, ordered_json("default"));
    if (bad.status != progress::ProtectedReadStatus::tampered || bad.data) {
        problems.push_back(tampered.string() + ": status " + std::string(progress::to_word(bad.status)) +
                           ", expected tampered with no value");
    }

    const fs::path code_file = dir / m.at("coop").at("file").get<std::string>();
    const progress::CoopDecode decoded = progress::decode_coop_bundle(read_bytes(code_file));
    if (decoded.status != progress::CoopCodeStatus::ok) {
        problems.push_back(code_file.string() + ": status " + std::string(progress::to_word(decoded.status)) +
                           ", expected ok");
    } else if (*decoded.data != m.at("coop").at("record")) {
        problems.push_back(code_file.string() + ": record differs: " + decoded.data->dump());
    }

    const fs::path results = dir / m.at("results").at("file").get<std::string>();
    const std::vector<std::string> lines = split_lines(read_bytes(results));
    const ordered_json& expected = m.at("results").at("lines");
    // Lines are matched by index, so with different counts the loop below would read past the
    // expected list or compare the wrong pairs.
    if (lines.size() != expected.size()) {
        problems.push_back(results.string() + ": " + std::to_string(lines.size()) + " lines, expected " +
                           std::to_string(expected.size()));
        return problems;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string where = results.string() + " line " + std::to_string(i + 1);
        const std::string message = expected[i].at("message").get<std::string>();
        const bool valid = expected[i].at("valid").get<bool>();
        if (!lines[i].ends_with(expected[i].at("line_break").get<std::string>()))
            problems.push_back(where + ": wrong line break");
        // The stored text must come back whether or not the signature holds; validity is tested on
        // its own in the next step.
        const auto split = progress::split_signed_result_line(lines[i]);
        if (!split || split->message != message) problems.push_back(where + ": message not found as written");
        if (progress::verify_result_line(lines[i]) != valid)
            problems.push_back(where + (valid ? ": does not verify" : ": verifies although tampered"));
        // Compared for intact lines only. The message has no break, so the stripped text must have
        // lost its line break as well.
        if (valid && progress::strip_result_signature(lines[i]) != message)
            problems.push_back(where + ": stripped text differs");
    }
    return problems;
}

}  // namespace

int main(int argc, char** argv) {
    // argc is tested first, so argv[1] is not read when absent. string_view makes this a
    // comparison of text and not of pointers.
    if (argc != 3 || (std::string_view(argv[1]) != "write" && std::string_view(argv[1]) != "check")) {
        std::cerr << "usage: quelvar-format-vectors write|check DIR\n";
        return 2;
    }
    const fs::path dir = argv[2];
    try {
        if (std::string_view(argv[1]) == "write") {
            write_vectors(dir);
            return 0;
        }
        const std::vector<std::string> problems = check_vectors(dir);
        for (const std::string& problem : problems) std::cerr << "mismatch: " << problem << '\n';
        // 1 reports mismatches, an unreadable manifest among them; 2 stands for wrong usage or an
        // exception.
        if (!problems.empty()) return 1;
        std::cout << "all vectors in " << dir.string() << " agree\n";
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "quelvar-format-vectors: " << error.what() << '\n';
        return 2;
    }
}
