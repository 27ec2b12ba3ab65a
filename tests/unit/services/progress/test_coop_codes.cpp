/*
 * Pastes co-op codes into decode_coop_bundle and checks the status and whether a record comes
 * back, then runs the payload predicates over records that differ from a valid one in a single
 * field. A code is "QVC1:" followed by unpadded Base64url of an 8-byte tag and a zlib stream. The
 * builders follow those layers: JSON text is compressed or stored, signed_blob puts the tag in
 * front, and code_of_blob encodes the result; body_of and blob_of take a code apart again. Because
 * each layer can be made separately, a test can spoil one of them and leave the others correct, so
 * that a refusal points at one rule.
 */
#include "services/progress/coop_codes.h"

#include "core/values.h"
#include "services/progress/crypto.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace progress = quelvar::progress;

namespace {

using quelvar::progress::CoopCodeStatus;
using quelvar::progress::ordered_json;

// Counts the Base64 characters after the five-character magic. 16384 of them carry 12288 bytes, of
// which 8 are the tag and 12280 are left for the zlib stream.
constexpr std::size_t kMaxBody = 16384;
// Bounds the JSON text after inflation, in bytes. A text of exactly this size is still accepted.
constexpr std::size_t kMaxInflate = 262144;

// --- building codes by hand, so that hostile ones can be made -----------------------------

std::string coop_key_bytes() { return std::string(progress::derive_sub_key(progress::COOP_DOMAIN_LABEL).view()); }

// Keeps the first 8 of the 32 HMAC-SHA256 bytes. The length is passed explicitly because a digest
// may hold zero bytes, which would end a string built from the pointer alone.
std::string tag_for(std::string_view key, std::string_view signed_bytes) {
    const progress::Digest digest = progress::hmac_sha256(key, signed_bytes);
    return std::string(reinterpret_cast<const char*>(digest.data()), 8);
}

// Tag and compressed bytes, the tag taken as the program takes it unless told otherwise.
std::string signed_blob(std::string_view compressed, const std::string& key = coop_key_bytes(),
                        std::string_view signed_magic = "QVC1:") {
    // The tag covers the magic plus the compressed bytes, not the Base64 text. signed_magic
    // changes only what is signed: code_of_blob still writes "QVC1:" in front, so a blob signed
    // under another magic travels under the ordinary one.
    std::string blob = tag_for(key, std::string(signed_magic) + std::string(compressed));
    blob.append(compressed);
    return blob;
}

// Encodes the blob as given, without checking its tag or length, so that shortened and altered
// blobs can be turned into codes too.
std::string code_of_blob(std::string_view blob) { return "QVC1:" + progress::base64url_encode_unpadded(blob); }

// The tag is right whatever the bytes are, even if they are no zlib stream. A refusal of such a
// code therefore comes from some check other than the tag.
std::string signed_code(std::string_view compressed) { return code_of_blob(signed_blob(compressed)); }

// One zlib stream holding the bytes in a single stored block: its size is exactly the
// payload plus 11, which lets a test aim at an exact body length.
std::string stored_zlib(std::string_view payload) {
    // A stored block has a 16-bit length field, so the payload must stay at or below 65535 bytes
    // or the length would wrap. The longest one made here has 12272 bytes, for a body of 16388
    // characters.
    const auto length = static_cast<std::uint16_t>(payload.size());
    // The first two bytes are the zlib header; the third marks the block as the last one and as
    // stored. With four length bytes and four checksum bytes this makes the 11 bytes of overhead.
    std::string out = {'\x78', '\x01', '\x01'};
    // The length goes out low byte first, followed by its complement, and inflate rejects a block
    // where the two disagree. A payload of 300 bytes (0x012C) gives 2C 01 D3 FE.
    out += static_cast<char>(length & 0xFF);
    out += static_cast<char>(length >> 8);
    out += static_cast<char>(~length & 0xFF);
    out += static_cast<char>((~length >> 8) & 0xFF);
    out.append(payload);
    // The inner call with Z_NULL returns the starting value that Adler-32 needs. The sum is taken
    // over the payload alone, not over the headers.
    const uLong sum = adler32(adler32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(payload.data()),
                              static_cast<uInt>(payload.size()));
    // The checksum is written high byte first, the opposite of the block length above, as the zlib
    // format demands.
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += static_cast<char>((sum >> shift) & 0xFF);
    }
    return out;
}

// A JSON object of exactly `size` bytes.
std::string json_of_size(std::size_t size) {
    // The frame takes 8 + 2 = 10 bytes, so size must be at least 10; anything smaller would wrap
    // the unsigned subtraction below. A size of 10 gives an empty text.
    const std::string head = "{\"pad\":\"";
    const std::string tail = "\"}";
    return head + std::string(size - head.size() - tail.size(), 'x') + tail;
}

// A correctly signed code whose body has exactly `body_length` characters.
std::string signed_code_with_body(std::size_t body_length) {
    // Four characters carry three bytes, a rest of two carries one and a rest of three carries
    // two: 16384 gives 12288 and 16383 gives 12285 + 2 = 12287. A rest of one cannot occur in
    // unpadded Base64, so such a length makes the check below fail.
    const std::size_t blob_length = body_length / 4 * 3 + (body_length % 4 == 0 ? 0 : body_length % 4 - 1);
    // Takes off the 8 tag bytes and the 11 bytes that stored_zlib adds. For a body of 16384
    // characters that leaves a JSON text of 12288 - 19 = 12269 bytes.
    const std::string code = signed_code(stored_zlib(json_of_size(blob_length - 8 - 11)));
    EXPECT_EQ(code.size() - 5, body_length);
    return code;
}

// A deflate stream of `zeros` zero bytes inside a JSON text, built in slices so that the test
// itself never holds the inflated form.
std::string deflated_zero_padding(std::size_t zeros) {
    // Zero initialisation matters: deflateInit reads the allocator members, and null ones select
    // zlib's own allocation functions.
    z_stream zs{};
    EXPECT_EQ(deflateInit(&zs, Z_BEST_COMPRESSION), Z_OK);
    std::string out;
    char buffer[65536];
    // Compresses one piece and appends whatever output is ready. A completely filled buffer means
    // that deflate may hold more, so the loop runs until a call leaves room in it. The cast drops
    // const only because next_in is declared without it; deflate just reads the input.
    const auto feed = [&](std::string_view bytes, int flush) {
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
        zs.avail_in = static_cast<uInt>(bytes.size());
        do {
            zs.next_out = reinterpret_cast<Bytef*>(buffer);
            zs.avail_out = sizeof(buffer);
            deflate(&zs, flush);
            out.append(buffer, sizeof(buffer) - zs.avail_out);
        } while (zs.avail_out == 0);
    };
    // The padding is the digit '0' inside a JSON text, so the whole stream inflates to a
    // well-formed object. Its size is then the only ground for refusing it.
    feed("{\"a\":\"", Z_NO_FLUSH);
    const std::string slice(65536, '0');
    // 12,000,000 characters go in as 183 full slices of 65536 and a last one of 6912.
    for (std::size_t left = zeros; left > 0;) {
        const std::size_t take = std::min(left, slice.size());
        feed(std::string_view(slice).substr(0, take), Z_NO_FLUSH);
        left -= take;
    }
    // Z_FINISH writes the remaining output and the checksum. It has to come before deflateEnd,
    // which frees the state together with anything still pending.
    feed("\"}", Z_FINISH);
    deflateEnd(&zs);
    return out;
}

// Drops the five characters of the magic without looking at them, so the argument must be a code
// that starts with it.
std::string body_of(const std::string& code) { return code.substr(5); }

// ASSERT macros cannot be used in a function that returns a value. A failed decode is therefore
// recorded with EXPECT and the caller gets an empty blob.
std::string blob_of(const std::string& code) {
    const std::optional<std::string> blob = progress::base64url_decode(body_of(code));
    EXPECT_TRUE(blob.has_value());
    return blob.value_or("");
}

// The texts hold UTF-8 sequences of two, three and four bytes, and the list mixes value types.
// 83.125 is exact in binary, so comparing the record after a round trip does not depend on
// rounding.
ordered_json sample_record() {
    return ordered_json{
        {"bundle_type", "quelvar_coop_result"},
        {"session_id", "s-\xC3\xB8\xC3\xA5"},
        {"participant", "\xC5\x81ukasz \xC5\xBB\xC3\xB3\xC5\x82\xC4\x87 \xE6\x9D\xB1\xE4\xBA\xAC \xF0\x9F\x8F\x81"},
        {"time", 83.125},
        {"restarts", 0},
        {"tags", {"a", 1, nullptr, true}}};
}

// --- wrapping ---------------------------------------------------------------------------------

TEST(CoopCodeWrapping, RoundTripKeepsNonAsciiTextAndMemberOrder) {
    const ordered_json record = sample_record();
    const progress::CoopDecode decoded = progress::decode_coop_bundle(progress::encode_coop_bundle(record));
    EXPECT_EQ(decoded.status, CoopCodeStatus::ok);
    // Stops the test here when no record came back, since the lines below dereference it.
    ASSERT_TRUE(decoded.data.has_value());
    EXPECT_EQ(*decoded.data, record);
    EXPECT_EQ(decoded.data->begin().key(), "bundle_type");
}

TEST(CoopCodeWrapping, PayloadIsCompactUtf8JsonSignedTogetherWithTheMagic) {
    const ordered_json record = {{"bundle_type", "x"}, {"name", "\xC5\xBB\xC3\xB3\xC5\x82\xC4\x87"}, {"n", {1, 2.5}}};
    const std::string blob = blob_of(progress::encode_coop_bundle(record));
    // At least one compressed byte must follow the tag, otherwise the split below would have
    // nothing to compare.
    ASSERT_GT(blob.size(), 8u);
    const std::string compressed = blob.substr(8);
    EXPECT_EQ(blob.substr(0, 8), tag_for(coop_key_bytes(), "QVC1:" + compressed));
    EXPECT_EQ(progress::zlib_decompress(compressed, kMaxInflate),
              std::optional<std::string>(
                  "{\"bundle_type\":\"x\",\"name\":\"\xC5\xBB\xC3\xB3\xC5\x82\xC4\x87\",\"n\":[1,2.5]}"));
}

TEST(CoopCodeWrapping, CodeTextIsUrlSafeAsciiWithoutPadding) {
    // Names of every length modulo three, so that each padding case of the encoding comes up.
    for (std::size_t length = 0; length < 6; ++length) {
        SCOPED_TRACE(length);
        const std::string code = progress::encode_coop_bundle(
            {{"bundle_type", "quelvar_coop_confirm"}, {"participant", std::string(length, 'p')}});
        // Must hold before body_of is used, because that cuts five characters off whatever they
        // are.
        ASSERT_TRUE(code.starts_with("QVC1:"));
        for (const char c : body_of(code)) {
            const bool allowed =
                (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
            // Going through unsigned char prints a byte above 127 as a positive number. A "="
            // fails here as well, since padding is not in the allowed set.
            EXPECT_TRUE(allowed) << "character " << int(static_cast<unsigned char>(c));
        }
    }
}

TEST(CoopCodeWrapping, HandMadeCodeWithTheProgramsKeyIsAccepted) {
    // The negative cases below build codes the same way; this proves the builder itself is right.
    const progress::CoopDecode decoded =
        progress::decode_coop_bundle(signed_code(progress::zlib_compress("{\"a\":1}")));
    EXPECT_EQ(decoded.status, CoopCodeStatus::ok);
    // Compares two optionals, so a missing record shows up as a failed comparison and is never
    // dereferenced.
    EXPECT_EQ(decoded.data, std::optional<ordered_json>(ordered_json{{"a", 1}}));
}

// A code whose body needs padding, so that putting the padding back can be tested.
std::string code_needing_padding() {
    // A body of 4n + 2 characters stands for a blob of 3n + 1 bytes and is the one shape that
    // takes two padding signs. Names of different lengths are tried because the size of the
    // compressed record is not known beforehand.
    for (std::size_t length = 0; length < 3; ++length) {
        std::string code = progress::encode_coop_bundle({{"participant", std::string(length, 'p')}});
        if (body_of(code).size() % 4 == 2) {
            return code;
        }
    }
    ADD_FAILURE() << "no record gave a body that needs two padding characters";
    return {};
}

// Checks three outcomes for pasted text: accepted, refused as invalid, and recognised as a code of
// another version. The variants are all derived from a single good code, so each differs from it
// in one respect.
TEST(CoopCodeWrapping, StatusOfPastedText) {
    const std::string code = code_needing_padding();
    const std::string body = body_of(code);
    std::string wrapped;
    for (std::size_t i = 0; i < code.size(); ++i) {
        wrapped += code[i];
        // Breaks follow the characters at index 3, 10, 17 and so on, alternating between blank
        // with tab and a line break. The first one falls between "QVC1" and its colon, so white
        // space inside the magic is covered too.
        if (i % 7 == 3) wrapped += (i % 2 == 0) ? "\r\n" : " \t";
    }
    // The body shrinks from 4n + 2 to 4n + 1 characters, a length that no whole number of bytes
    // encodes to.
    std::string without_last = code;
    without_last.pop_back();
    // Index 10 lies five characters into the body, past the magic, so the magic itself stays
    // intact in this variant and the next.
    std::string foreign_character = code;
    foreign_character.insert(10, "*");
    std::string non_ascii = code;
    non_ascii.insert(10, "\xC3\xA9");
    std::string standard_alphabet = code;
    for (char& c : standard_alphabet) {
        if (c == '-') c = '+';
        if (c == '_') c = '/';
    }
    // A code that happens to contain neither "-" nor "_" comes out of the replacement unchanged
    // and is still valid. Its case is added only when the text really differs, otherwise it would
    // expect a refusal of a good code.
    const bool has_url_characters = standard_alphabet != code;

    struct Case {
        const char* name;
        std::string text;
        CoopCodeStatus expected;
    };
    // The expected statuses follow one rule: once white space is removed, text that starts with
    // "QVC" in capitals but not with "QVC1:" is a version mismatch, and any other text that does
    // not decode is invalid. So "QVC10:" and a bare "QVC" are mismatches while "qvc1:" is invalid.
    // The body here lacks two padding signs, so one or two may be put back at the end but not
    // three, and none may stand in the middle.
    std::vector<Case> cases = {
        {"as made", code, CoopCodeStatus::ok},
        {"white space around", " \n\t" + code + "\r\n ", CoopCodeStatus::ok},
        {"white space inside, magic included", wrapped, CoopCodeStatus::ok},
        {"no-break and ideographic spaces inside",
         "QVC1:\xC2\xA0" + body.substr(0, 5) + "\xE3\x80\x80" + body.substr(5), CoopCodeStatus::ok},
        {"padding put back", code + "==", CoopCodeStatus::ok},
        {"half the padding put back", code + "=", CoopCodeStatus::ok},
        {"too much padding", code + "===", CoopCodeStatus::invalid},
        {"padding inside", "QVC1:" + body.substr(0, 4) + "=" + body.substr(4), CoopCodeStatus::invalid},
        {"magic in lower case", "qvc1:" + body, CoopCodeStatus::invalid},
        {"magic in mixed case", "Qvc1:" + body, CoopCodeStatus::invalid},
        {"other version", "QVC2:" + body, CoopCodeStatus::version_mismatch},
        {"version zero", "QVC0:" + body, CoopCodeStatus::version_mismatch},
        {"version ten", "QVC10:" + body, CoopCodeStatus::version_mismatch},
        {"no colon", "QVC1" + body, CoopCodeStatus::version_mismatch},
        {"family name alone", "QVC", CoopCodeStatus::version_mismatch},
        {"family name after white space", "  QVC9:abc", CoopCodeStatus::version_mismatch},
        {"family name in lower case", "qvc", CoopCodeStatus::invalid},
        {"shorter than the family name", "QV", CoopCodeStatus::invalid},
        {"empty", "", CoopCodeStatus::invalid},
        {"white space only", " \t\r\n", CoopCodeStatus::invalid},
        {"text around the code", "code: " + code, CoopCodeStatus::invalid},
        {"magic without body", "QVC1:", CoopCodeStatus::invalid},
        {"last character dropped", without_last, CoopCodeStatus::invalid},
        {"character outside the alphabet", foreign_character, CoopCodeStatus::invalid},
        {"non-ASCII character", non_ascii, CoopCodeStatus::invalid},
        {"tag of seven bytes", code_of_blob(blob_of(code).substr(0, 7)), CoopCodeStatus::invalid},
        {"tag alone", code_of_blob(blob_of(code).substr(0, 8)), CoopCodeStatus::invalid},
        {"invalid UTF-8 in the paste", "QVC1:\xFF" + body, CoopCodeStatus::invalid},
    };
    if (has_url_characters) {
        cases.push_back({"standard Base64 alphabet", standard_alphabet, CoopCodeStatus::invalid});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const progress::CoopDecode decoded = progress::decode_coop_bundle(c.text);
        // Comparing the words makes a failure report name the statuses.
        EXPECT_EQ(progress::to_word(decoded.status), progress::to_word(c.expected));
        // The record must be present exactly when the status is ok, so no refused paste hands data
        // to its caller.
        EXPECT_EQ(decoded.data.has_value(), c.expected == CoopCodeStatus::ok);
    }
}

TEST(CoopCodeWrapping, BodyLengthBound) {
    const std::string at_bound = signed_code_with_body(kMaxBody);
    std::string at_bound_wrapped;
    for (std::size_t i = 0; i < at_bound.size(); ++i) {
        at_bound_wrapped += at_bound[i];
        // A break after every 76 characters adds 215 line feeds to the 16389 characters of the
        // code. The paste is longer than the bound, but white space must not count towards it.
        if (i % 76 == 75) at_bound_wrapped += "\n";
    }
    struct Case {
        const char* name;
        std::string text;
        CoopCodeStatus expected;
    };
    // The oversized bodies carry a correct tag, a sound stream and a valid object, so only their
    // length can get them refused. There is no signed code of 16385 characters because a rest of
    // one is impossible; that length is reached with a padding sign instead.
    const std::vector<Case> cases = {
        {"16383 characters", signed_code_with_body(kMaxBody - 1), CoopCodeStatus::ok},
        {"16384 characters", at_bound, CoopCodeStatus::ok},
        {"16384 characters wrapped into lines", at_bound_wrapped, CoopCodeStatus::ok},
        // A lenient Base64 reader would ignore the stray "=" after full groups; the bound must not.
        {"16385 characters: 16384 and one padding sign", at_bound + "=", CoopCodeStatus::invalid},
        {"16386 characters, correctly signed", signed_code_with_body(kMaxBody + 2), CoopCodeStatus::invalid},
        {"16387 characters, correctly signed", signed_code_with_body(kMaxBody + 3), CoopCodeStatus::invalid},
        {"16388 characters, correctly signed", signed_code_with_body(kMaxBody + 4), CoopCodeStatus::invalid},
        {"a megabyte of text", "QVC1:" + std::string(1 << 20, 'A'), CoopCodeStatus::invalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(progress::to_word(progress::decode_coop_bundle(c.text).status), progress::to_word(c.expected));
    }
}

TEST(CoopCodeWrapping, ChangingAnyByteOfTagOrCompressedBytesIsRefused) {
    const std::string blob = blob_of(progress::encode_coop_bundle(sample_record()));
    // Shows that taking the code apart and encoding it again is harmless, so every refusal below
    // is due to the changed byte.
    ASSERT_EQ(progress::decode_coop_bundle(code_of_blob(blob)).status, CoopCodeStatus::ok);
    // The masks flip the lowest bit, the highest bit and the whole byte. None is zero, so the byte
    // always changes. Indexes 0 to 7 hit the tag and the later ones the compressed stream.
    for (const int flip : {0x01, 0x80, 0xFF}) {
        for (std::size_t i = 0; i < blob.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "byte " << i << " xor " << flip);
            std::string changed = blob;
            changed[i] = static_cast<char>(changed[i] ^ flip);
            const progress::CoopDecode decoded = progress::decode_coop_bundle(code_of_blob(changed));
            EXPECT_EQ(decoded.status, CoopCodeStatus::invalid);
            EXPECT_FALSE(decoded.data.has_value());
        }
    }
}

TEST(CoopCodeWrapping, CodeSignedOtherwiseIsRefused) {
    const std::string compressed = progress::zlib_compress("{\"bundle_type\":\"quelvar_coop_confirm\"}");
    struct Case {
        const char* name;
        std::string key;
        std::string signed_magic;
    };
    // The payload is well formed and "QVC1:" stands in front in each case, so the tag alone is
    // wrong. The first three cases change the key and keep the signed magic; the last two keep the
    // key and change the signed prefix.
    const std::vector<Case> cases = {
        {"the result line sub-key", std::string(progress::derive_sub_key(progress::RESULT_DOMAIN_LABEL).view()),
         "QVC1:"},
        {"the save key itself", std::string(progress::save_key().view()), "QVC1:"},
        {"a key of zeros", std::string(32, '\0'), "QVC1:"},
        {"the co-op key without the magic", coop_key_bytes(), ""},
        {"the co-op key under another version's magic", coop_key_bytes(), "QVC2:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const progress::CoopDecode decoded =
            progress::decode_coop_bundle(code_of_blob(signed_blob(compressed, c.key, c.signed_magic)));
        EXPECT_EQ(decoded.status, CoopCodeStatus::invalid);
        EXPECT_FALSE(decoded.data.has_value());
    }
}

TEST(CoopCodeWrapping, SignedPayloadMustInflateToAJsonObject) {
    const std::string good_stream = progress::zlib_compress("{\"a\":1}");
    // Depth 2 gives {"a":{"a":1}}. The text is valid JSON at every depth from one up, so only a
    // nesting limit can refuse it.
    const auto nested_object = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i) text += "{\"a\":";
        return text + "1" + std::string(depth, '}');
    };
    std::string shallow_object;
    for (int i = 0; i < 10; ++i) shallow_object += "{\"a\":";
    shallow_object += "[1]";
    for (int i = 0; i < 10; ++i) shallow_object += "}";

    struct Case {
        const char* name;
        std::string compressed;
        CoopCodeStatus expected;
    };
    // All of these carry a correct tag, so they reach the steps behind the tag check: inflating,
    // reading the text as UTF-8 and JSON, and requiring an object at the top. Cutting three bytes
    // removes part of the four-byte checksum at the end, so the JSON is complete but the stream is
    // not. The reverse also counts: bytes after the end of the stream, or a second value after the
    // object, are refused.
    const std::vector<Case> cases = {
        {"object", good_stream, CoopCodeStatus::ok},
        {"object nested ten deep", progress::zlib_compress(shallow_object), CoopCodeStatus::ok},
        {"object with white space and escapes", progress::zlib_compress(" { \"a\" : \"\\u00e9\" } "),
         CoopCodeStatus::ok},
        {"list", progress::zlib_compress("[1,2]"), CoopCodeStatus::invalid},
        {"text", progress::zlib_compress("\"quelvar\""), CoopCodeStatus::invalid},
        {"number", progress::zlib_compress("3"), CoopCodeStatus::invalid},
        {"null", progress::zlib_compress("null"), CoopCodeStatus::invalid},
        {"not JSON", progress::zlib_compress("bundle_type=invite"), CoopCodeStatus::invalid},
        {"nothing", progress::zlib_compress(""), CoopCodeStatus::invalid},
        {"object followed by more", progress::zlib_compress("{\"a\":1} {}"), CoopCodeStatus::invalid},
        {"invalid UTF-8 in a text", progress::zlib_compress("{\"a\":\"\xFF\"}"), CoopCodeStatus::invalid},
        {"UTF-8 surrogate in a text", progress::zlib_compress("{\"a\":\"\xED\xA0\x80\"}"), CoopCodeStatus::invalid},
        {"overlong UTF-8 in a text", progress::zlib_compress("{\"a\":\"\xC0\xAF\"}"), CoopCodeStatus::invalid},
        {"byte-order mark", progress::zlib_compress("\xEF\xBB\xBF{\"a\":1}"), CoopCodeStatus::invalid},
        {"object nested to the shared limit", progress::zlib_compress(nested_object(quelvar::values::MAX_JSON_NESTING)),
         CoopCodeStatus::ok},
        {"object nested one past the shared limit",
         progress::zlib_compress(nested_object(quelvar::values::MAX_JSON_NESTING + 1)), CoopCodeStatus::invalid},
        {"object nested ten thousand deep", progress::zlib_compress(nested_object(10000)), CoopCodeStatus::invalid},
        {"raw JSON, not compressed", "{\"a\":1}", CoopCodeStatus::invalid},
        {"no compressed bytes at all", "", CoopCodeStatus::invalid},
        {"stream cut short", good_stream.substr(0, good_stream.size() - 3), CoopCodeStatus::invalid},
        {"stream followed by extra bytes", good_stream + "xx", CoopCodeStatus::invalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const progress::CoopDecode decoded = progress::decode_coop_bundle(signed_code(c.compressed));
        EXPECT_EQ(progress::to_word(decoded.status), progress::to_word(c.expected));
        EXPECT_EQ(decoded.data.has_value(), c.expected == CoopCodeStatus::ok);
    }
}

TEST(CoopCodeWrapping, InflatedSizeBound) {
    struct Case {
        const char* name;
        std::size_t json_size;
        CoopCodeStatus expected;
    };
    // The sizes are 262144, 262145 and 1048576 bytes, so the first two pin the bound to the exact
    // byte.
    const std::vector<Case> cases = {
        {"exactly the bound", kMaxInflate, CoopCodeStatus::ok},
        {"one byte past the bound", kMaxInflate + 1, CoopCodeStatus::invalid},
        {"four times the bound", 4 * kMaxInflate, CoopCodeStatus::invalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string code = signed_code(progress::zlib_compress(json_of_size(c.json_size)));
        // The repeated padding character compresses very well. This check makes sure that the body
        // stays within its own limit, so a refusal can only come from the inflated size.
        ASSERT_LE(body_of(code).size(), kMaxBody);
        EXPECT_EQ(progress::to_word(progress::decode_coop_bundle(code).status), progress::to_word(c.expected));
    }
}

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer's allocator keeps freed blocks in quarantine and pads every block, so resident
// size there grows with everything ever allocated, not with what is held at once. Its own count
// of live heap bytes, read at every allocation, gives the peak the decoder really holds.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
// Returns zero when no hook could be installed, which growth_kib_during tests for.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, std::size_t),
                                                         void (*)(const volatile void*));
// Shared between the allocation hook, which raises it, and growth_kib_during, which resets it and
// reads the result.
std::size_t peak_heap_bytes = 0;
// Runs inside every allocation, so it must not allocate anything itself or it would call itself
// again.
void note_allocation(const volatile void*, std::size_t) {
    peak_heap_bytes = std::max(peak_heap_bytes, __sanitizer_get_current_allocated_bytes());
}
// The runtime installs no hooks unless both are given.
void note_release(const volatile void*) {}

// Peak growth of the memory held while `work` runs, in KiB.
template <typename Work> long growth_kib_during(Work work) {
    // The peak starts at the current level, before the hooks are in place. It can only rise from
    // there, so the unsigned difference taken at the end cannot wrap.
    peak_heap_bytes = __sanitizer_get_current_allocated_bytes();
    const std::size_t before = peak_heap_bytes;
    // Growth that cannot be measured must not pass for none.
    if (__sanitizer_install_malloc_and_free_hooks(note_allocation, note_release) == 0)
        return std::numeric_limits<long>::max();
    work();
    return static_cast<long>((peak_heap_bytes - before) / 1024);
}
#else
// The figure is a high-water mark that never falls during the life of a process, and Linux reports
// it in KiB.
long peak_resident_kib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Peak growth of the memory held while `work` runs, in KiB: in a fresh child process the peak
// resident size starts at the current size.
template <typename Work> long growth_kib_during(Work work) {
    // Read before the work starts. Because the mark never falls, a second measurement in the same
    // process would show only the growth beyond the first peak, so each one needs a process of its
    // own.
    const long before = peak_resident_kib();
    work();
    return peak_resident_kib() - before;
}
#endif

TEST(CoopCodeBombDeathTest, SignedBombIsRefusedWithoutInflatingIt) {
    // About 12 MB of zeros squeezed under the body bound: only the inflate bound can stop it.
    const std::string code = signed_code(deflated_zero_padding(12'000'000));
    // Deflate shrinks data by at most about 1032 to 1, so 12,000,000 characters still take some
    // 11,630 bytes, or roughly 15,500 characters of body. That is just under the bound; a larger
    // amount could cross it and be refused for its length instead. The child then exits with 0
    // only if the code was refused and memory grew by less than 4096 KiB, whereas the full text
    // would need over 11,700.
    ASSERT_LE(body_of(code).size(), kMaxBody);
    // Run in a child process, whose peak memory starts at its current size, so that the growth
    // measured is the decoder's alone.
    EXPECT_EXIT(
        {
            bool refused = false;
            const long grown_kib = growth_kib_during(
                [&] { refused = progress::decode_coop_bundle(code).status == CoopCodeStatus::invalid; });
            std::_Exit(refused && grown_kib < 4096 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// --- payload checks ---------------------------------------------------------------------------

using Predicate = bool (*)(const ordered_json&);

// One field changed (or removed, when the value is absent) in an otherwise valid record.
struct FieldCase {
    const char* name;
    const char* field;
    // std::nullopt removes the field, while nullptr becomes a JSON null that stays in the record.
    // The tables use both, as "missing" and "null".
    std::optional<ordered_json> value;
    bool expected;
};

// The unchanged record must pass first; otherwise the cases that expect a refusal would succeed
// for an unrelated reason. Each case then works on its own copy, so changes do not add up.
void check_field_cases(Predicate predicate, const ordered_json& valid, const std::vector<FieldCase>& cases) {
    ASSERT_TRUE(predicate(valid));
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.field << ": " << c.name);
        ordered_json record = valid;
        // Assigning through the index also adds a field that the valid record lacks, which the
        // "extra" case relies on.
        if (c.value) {
            record[c.field] = *c.value;
        } else {
            record.erase(c.field);
        }
        EXPECT_EQ(predicate(record), c.expected);
    }
}

// The three fields that all five kinds share. The valid_ functions below add what their kind needs
// on top, and every result has to pass its predicate unchanged.
ordered_json common_fields(const char* kind) {
    return {{"bundle_type", kind}, {"session_id", "s1"}, {"preset_id", "gt3_sprint"}};
}

// Three players lie in the middle of the accepted range of 2 to 4, and every text is non-empty, so
// a changed field is the only possible ground for refusal.
ordered_json valid_invite() {
    ordered_json record = common_fields("quelvar_coop_invite");
    record["player_count"] = 3;
    record["organizer"] = "Ana";
    record["whitelist_hash"] = "ab12";
    return record;
}

ordered_json valid_confirm() {
    ordered_json record = common_fields("quelvar_coop_confirm");
    record["participant"] = "Ben";
    return record;
}

// Holds stage 2 of 5, the total against which the case with stage 6 in the table below is meant.
ordered_json valid_stage() {
    ordered_json record = common_fields("quelvar_coop_stage");
    record["stage"] = 2;
    record["stage_total"] = 5;
    record["car"] = "ks_mazda_mx5_cup";
    record["track"] = "magione";
    record["weather"] = "3_clear";
    record["sun"] = "16:00";
    return record;
}

// Has a stage like the stage code but no total; the remaining fields describe one participant's
// run.
ordered_json valid_result() {
    ordered_json record = common_fields("quelvar_coop_result");
    record["stage"] = 2;
    record["position"] = 3;
    record["time"] = 412.5;
    record["restarts"] = 1;
    record["participant"] = "Ben";
    return record;
}

ordered_json valid_final() {
    ordered_json record = common_fields("quelvar_coop_final");
    // Each inner group is a list of name and value pairs and so becomes an object. The outer group
    // holds objects rather than pairs, so it becomes a list of two rows.
    record["standings"] = {{{"p", "Ana"}, {"pts", 50}}, {{"p", "Ben"}, {"pts", 44}}};
    return record;
}

// JSON has no literal for infinity, so the value is placed in the record directly. Converting it
// to a whole number has no defined result in C++, which makes it a case of its own for the count
// fields.
const double kInfiniteCount = std::numeric_limits<double>::infinity();

// Changes only the letters a to z and leaves the underscores alone, independently of the locale.
std::string upper_case(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

TEST(CoopPayloadChecks, CommonFieldsForEveryKind) {
    struct Kind {
        const char* bundle_type;
        Predicate predicate;
        ordered_json valid;
    };
    // Ties each kind to its predicate and to a record that passes it, so the shared rules are
    // tested once for all five.
    const std::vector<Kind> kinds = {
        {"quelvar_coop_invite", progress::is_valid_coop_invite, valid_invite()},
        {"quelvar_coop_confirm", progress::is_valid_coop_confirm, valid_confirm()},
        {"quelvar_coop_stage", progress::is_valid_coop_stage_code, valid_stage()},
        {"quelvar_coop_result", progress::is_valid_coop_result_code, valid_result()},
        {"quelvar_coop_final", progress::is_valid_coop_final, valid_final()},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.bundle_type);
        const std::string padded_type = std::string(" \t") + kind.bundle_type + "\n";
        // Blanks around the kind are ignored but its letter case counts. An identifier may be a
        // number such as 7, yet 0, null and blank text count as absent. Fields that are not known
        // are ignored.
        const std::vector<FieldCase> cases = {
            {"blanks around the kind", "bundle_type", padded_type, true},
            {"kind in upper case", "bundle_type", upper_case(kind.bundle_type), false},
            {"missing", "bundle_type", std::nullopt, false},
            {"empty", "bundle_type", "", false},
            {"kind inside a list", "bundle_type", ordered_json::array({kind.bundle_type}), false},
            {"text", "session_id", "abc", true},
            {"number", "session_id", 7, true},
            {"blanks only", "session_id", "  \t ", false},
            {"missing", "session_id", std::nullopt, false},
            {"zero", "session_id", 0, false},
            {"null", "session_id", nullptr, false},
            {"blanks only", "preset_id", " ", false},
            {"missing", "preset_id", std::nullopt, false},
            {"empty", "preset_id", "", false},
            {"field nobody reads", "extra", ordered_json::array({1, 2}), true},
        };
        check_field_cases(kind.predicate, kind.valid, cases);

        // Every predicate also gets the valid records of the four other kinds and must refuse
        // them, which makes 20 pairs. Comparing the function pointers skips the predicate's own
        // kind.
        for (const Kind& other : kinds) {
            if (other.predicate != kind.predicate) {
                SCOPED_TRACE(testing::Message() << "given a " << other.bundle_type);
                EXPECT_FALSE(kind.predicate(other.valid));
            }
        }
        // Values that are not objects must give a plain false. The list holds a valid record,
        // which shows that the predicate does not look inside it.
        for (const ordered_json& not_an_object :
             {ordered_json(nullptr), ordered_json::array({kind.valid}), ordered_json(kind.bundle_type)}) {
            SCOPED_TRACE(not_an_object.dump());
            EXPECT_FALSE(kind.predicate(not_an_object));
        }
    }
}

TEST(CoopPayloadChecks, Invite) {
    // The count is converted first and checked against 2 to 4 afterwards. Reals lose their
    // fraction, so 4.99 passes as 4 and 1.9 fails as 1; text may have blanks and a sign but no
    // decimal point, so "+4" passes and "3.0" does not. true converts to 1 and fails on the range.
    // whitelist_hash follows another rule: it must be text, but that text may be empty.
    const std::vector<FieldCase> cases = {
        {"1", "player_count", 1, false},
        {"2", "player_count", 2, true},
        {"4", "player_count", 4, true},
        {"5", "player_count", 5, false},
        {"missing", "player_count", std::nullopt, false},
        {"null", "player_count", nullptr, false},
        {"empty text", "player_count", "", false},
        {"empty list", "player_count", ordered_json::array(), false},
        {"text 3 with blanks", "player_count", " 3 ", true},
        {"text +4", "player_count", "+4", true},
        {"text 3.0", "player_count", "3.0", false},
        {"text three", "player_count", "three", false},
        {"text blanks only", "player_count", "  ", false},
        {"3.9 truncates to 3", "player_count", 3.9, true},
        {"4.99 truncates to 4", "player_count", 4.99, true},
        {"1.9 truncates to 1", "player_count", 1.9, false},
        {"5.0", "player_count", 5.0, false},
        {"true is 1", "player_count", true, false},
        {"infinite", "player_count", kInfiniteCount, false},
        {"list", "player_count", ordered_json::array({3}), false},
        {"object", "player_count", ordered_json{{"n", 3}}, false},
        {"number", "organizer", 7, true},
        {"zero", "organizer", 0, false},
        {"blanks only", "organizer", " \n", false},
        {"missing", "organizer", std::nullopt, false},
        {"empty text", "whitelist_hash", "", true},
        {"missing", "whitelist_hash", std::nullopt, false},
        {"null", "whitelist_hash", nullptr, false},
        {"number", "whitelist_hash", 0, false},
        {"list", "whitelist_hash", ordered_json::array({"ab"}), false},
    };
    check_field_cases(progress::is_valid_coop_invite, valid_invite(), cases);
}

// The confirm code carries the one field checked by the not-blank rule alone, so the rule's
// every branch is covered here.
TEST(CoopPayloadChecks, Confirm) {
    // Blank covers null, false, zero of either number type, an empty list or object, and text made
    // of white space alone, the no-break space included. A list holding one empty text is not
    // blank, because only the list's own size counts.
    const std::vector<FieldCase> cases = {
        {"text", "participant", "Ben", true},
        {"text with blanks around", "participant", "  Ben ", true},
        {"non-ASCII text", "participant", "\xC3\x89lodie", true},
        {"missing", "participant", std::nullopt, false},
        {"null", "participant", nullptr, false},
        {"empty text", "participant", "", false},
        {"blanks only", "participant", " \t\r\n", false},
        {"no-break space only", "participant", "\xC2\xA0", false},
        {"zero", "participant", 0, false},
        {"real zero", "participant", 0.0, false},
        {"seven", "participant", 7, true},
        {"real", "participant", 0.5, true},
        {"false", "participant", false, false},
        {"true", "participant", true, true},
        {"empty list", "participant", ordered_json::array(), false},
        {"list", "participant", ordered_json::array({""}), true},
        {"empty object", "participant", ordered_json::object(), false},
        {"object", "participant", ordered_json{{"n", ""}}, true},
    };
    check_field_cases(progress::is_valid_coop_confirm, valid_confirm(), cases);
}

TEST(CoopPayloadChecks, StageCode) {
    // The stage has a lower bound of 1 and none above: 6 passes although stage_total is 5, so the
    // two fields are not compared. Text of twenty digits is beyond a 64-bit integer and must still
    // be judged by its sign, so the positive one passes and the negative one fails.
    const std::vector<FieldCase> cases = {
        {"1", "stage", 1, true},
        {"0", "stage", 0, false},
        {"-1", "stage", -1, false},
        {"6, above the total", "stage", 6, true},
        {"missing", "stage", std::nullopt, false},
        {"null", "stage", nullptr, false},
        {"text 2", "stage", "2", true},
        {"text 2.0", "stage", "2.0", false},
        {"1.5 truncates to 1", "stage", 1.5, true},
        {"0.9 truncates to 0", "stage", 0.9, false},
        {"true is 1", "stage", true, true},
        {"false", "stage", false, false},
        {"text of twenty digits", "stage", "99999999999999999999", true},
        {"text of twenty digits, negative", "stage", "-99999999999999999999", false},
        {"list", "stage", ordered_json::array({2}), false},
        {"1", "stage_total", 1, true},
        {"0", "stage_total", 0, false},
        {"missing", "stage_total", std::nullopt, false},
        {"text 5 with blanks", "stage_total", "\t5 ", true},
        {"text x", "stage_total", "x", false},
        {"blanks only", "car", "  ", false},
        {"missing", "track", std::nullopt, false},
        {"empty text", "weather", "", false},
        {"null", "sun", nullptr, false},
        {"number", "sun", 16, true},
    };
    check_field_cases(progress::is_valid_coop_stage_code, valid_stage(), cases);
}

TEST(CoopPayloadChecks, ResultCode) {
    // time is read as a real number that must be finite and not negative, so "12.5" and "
    // 1.25e2\n" (125) pass while "inf" and "nan" fail. The whole-number fields refuse text with a
    // decimal point. restarts may be 0 and is truncated towards zero before the check: -0.5
    // becomes 0 and passes, -1.5 becomes -1 and fails.
    const std::vector<FieldCase> cases = {
        {"0", "stage", 0, false},
        {"text 3", "stage", "3", true},
        {"missing", "stage", std::nullopt, false},
        {"1", "position", 1, true},
        {"0", "position", 0, false},
        {"missing", "position", std::nullopt, false},
        {"text 3.0", "position", "3.0", false},
        {"1.7 truncates to 1", "position", 1.7, true},
        {"0", "time", 0, true},
        {"0.0", "time", 0.0, true},
        {"negative", "time", -0.001, false},
        {"missing", "time", std::nullopt, false},
        {"null", "time", nullptr, false},
        {"text 12.5", "time", "12.5", true},
        {"text with exponent and blanks", "time", " 1.25e2\n", true},
        {"text negative", "time", "-1", false},
        {"empty text", "time", "", false},
        {"text abc", "time", "abc", false},
        {"text inf", "time", "inf", false},
        {"text nan", "time", "nan", false},
        {"true is 1", "time", true, true},
        {"false is 0", "time", false, true},
        {"empty list", "time", ordered_json::array(), false},
        {"object", "time", ordered_json{{"s", 1}}, false},
        {"0", "restarts", 0, true},
        {"-1", "restarts", -1, false},
        {"missing", "restarts", std::nullopt, false},
        {"null", "restarts", nullptr, false},
        {"false is 0", "restarts", false, true},
        {"true is 1", "restarts", true, true},
        {"2.7 truncates to 2", "restarts", 2.7, true},
        {"-0.5 truncates to 0", "restarts", -0.5, true},
        {"-1.5 truncates to -1", "restarts", -1.5, false},
        {"text 2 with blanks", "restarts", " 2 ", true},
        {"text 2.5", "restarts", "2.5", false},
        {"empty text", "restarts", "", false},
        {"empty list", "restarts", ordered_json::array(), false},
        {"empty object", "restarts", ordered_json::object(), false},
        {"infinite", "restarts", kInfiniteCount, false},
        {"blanks only", "participant", " ", false},
        {"missing", "participant", std::nullopt, false},
    };
    check_field_cases(progress::is_valid_coop_result_code, valid_result(), cases);
}

TEST(CoopPayloadChecks, Final) {
    const ordered_json ana = {{"p", "Ana"}};
    // standings must be a list with at least one row, and every row an object whose "p" is not
    // blank; "pts" is not required, as the row used here shows. One bad row refuses the whole
    // record, whether it stands after a good row or before it.
    const std::vector<FieldCase> cases = {
        {"one row", "standings", ordered_json::array({ana}), true},
        {"row with numeric name", "standings", ordered_json::array({ana, {{"p", 7}}}), true},
        {"empty", "standings", ordered_json::array(), false},
        {"missing", "standings", std::nullopt, false},
        {"null", "standings", nullptr, false},
        {"object instead of list", "standings", ordered_json{{"0", ana}}, false},
        {"text", "standings", "Ana", false},
        {"row without p", "standings", ordered_json::array({ana, {{"name", "Ben"}}}), false},
        {"row with empty p", "standings", ordered_json::array({ana, {{"p", ""}}}), false},
        {"row with blank p", "standings", ordered_json::array({{{"p", "  "}}, ana}), false},
        {"row with p zero", "standings", ordered_json::array({ana, {{"p", 0}}}), false},
        {"row with p null", "standings", ordered_json::array({ana, {{"p", nullptr}}}), false},
        {"row that is text", "standings", ordered_json::array({ana, "Ben"}), false},
        {"row that is a number", "standings", ordered_json::array({ana, 5}), false},
        {"row that is a list", "standings", ordered_json::array({ordered_json::array({ana})}), false},
    };
    check_field_cases(progress::is_valid_coop_final, valid_final(), cases);
}

}  // namespace
