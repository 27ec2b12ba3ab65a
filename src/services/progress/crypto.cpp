/*
 * Builds and wipes key material, computes SHA-256 digests and MACs through OpenSSL, and turns
 * bytes into text or zlib streams and back. The save key is put together from build-time pieces on
 * each call, and sub-keys are HMACs of a label under it, so no key outlives the object holding it.
 * Both Base64 variants share one encoder and one group decoder; the public decoders settle the
 * padding first and pass on only the body. Malformed input to a decoder or to the inflater gives
 * nullopt, never partial output.
 */
#include "services/progress/crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <zlib.h>

namespace quelvar::progress {
namespace {

constexpr char kStdAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kUrlAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Takes three bytes at a time as a 24-bit number and writes it as four six-bit indexes. One
// leftover byte gives two characters, two give three: "Ma" becomes indexes 19, 22, 4, so "TWE",
// plus one "=" when padding is on.
std::string encode(std::string_view bytes, const char* alphabet, bool pad) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // The casts through uint8_t matter: where char is signed, a byte from 0x80 up would
        // otherwise sign-extend and overwrite the bits of its neighbours.
        const std::uint32_t n = (std::uint32_t(std::uint8_t(bytes[i])) << 16) |
                                (std::uint32_t(std::uint8_t(bytes[i + 1])) << 8) | std::uint8_t(bytes[i + 2]);
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += alphabet[(n >> 6) & 63];
        out += alphabet[n & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        std::uint32_t n = std::uint32_t(std::uint8_t(bytes[i])) << 16;
        if (rest == 2) n |= std::uint32_t(std::uint8_t(bytes[i + 1])) << 8;
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        if (rest == 2) out += alphabet[(n >> 6) & 63];
        if (pad) out.append(rest == 2 ? 1 : 2, '=');
    }
    return out;
}

// Stops at 64, so the array's terminating NUL is never matched and a NUL in the text is refused
// like any other foreign character.
int value_of(char c, const char* alphabet) {
    for (int i = 0; i < 64; ++i) {
        if (alphabet[i] == c) return i;
    }
    return -1;
}

// Decodes unpadded groups; the caller has removed and checked any padding. A final group of
// one character is impossible, and unused bits of the last character must be zero so that
// every byte string has exactly one text form.
std::optional<std::string> decode_groups(std::string_view text, const char* alphabet) {
    if (text.size() % 4 == 1) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3 + 2);
    std::uint32_t acc = 0;
    int bits = 0;
    for (const char c : text) {
        const int v = value_of(c, alphabet);
        if (v < 0) return std::nullopt;
        // Old bits simply shift out at the top; at most 12 low bits are still waiting to be
        // written here.
        acc = (acc << 6) | std::uint32_t(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += char((acc >> bits) & 0xFF);
        }
    }
    // Two or four bits can be left over. "TWE" leaves 00 and decodes to "Ma"; "TWF" would give the
    // same two bytes but leaves 01, so it is refused.
    if (bits > 0 && (acc & ((1u << bits) - 1)) != 0) return std::nullopt;
    return out;
}

// Reverses the key pieces' obfuscation: (byte xor mask - offset) & 0xFF.
constexpr unsigned char kFragments[4][8] = QUELVAR_KEY_FRAGMENTS;
constexpr int kOffsets[4] = QUELVAR_KEY_OFFSETS;
constexpr int kMasks[4] = QUELVAR_KEY_MASKS;

}  // namespace

// Copies, then wipes the source, so a moved-from key holds only zeros and a single live copy
// remains.
SecretKey::SecretKey(SecretKey&& other) noexcept : bytes_(other.bytes_) { OPENSSL_cleanse(other.bytes_.data(), 32); }

SecretKey& SecretKey::operator=(SecretKey&& other) noexcept {
    // Without this check a self-move would wipe the key it is meant to keep.
    if (this != &other) {
        bytes_ = other.bytes_;
        OPENSSL_cleanse(other.bytes_.data(), 32);
    }
    return *this;
}

SecretKey::~SecretKey() { OPENSSL_cleanse(bytes_.data(), bytes_.size()); }

SecretKey save_key() {
    Digest key{};
    for (int piece = 0; piece < 4; ++piece) {
        for (int i = 0; i < 8; ++i) {
            // The mask comes off before the offset. The subtraction is done in int and may go
            // negative; the final mask wraps it into a byte, so -3 becomes 253.
            key[static_cast<std::size_t>(piece) * 8 + static_cast<std::size_t>(i)] =
                static_cast<unsigned char>(((kFragments[piece][i] ^ kMasks[piece]) - kOffsets[piece]) & 0xFF);
        }
    }
    SecretKey result(key);
    // The key object has its own copy by now. A plain memset on a dying local could be optimized
    // away, whereas OPENSSL_cleanse is not.
    OPENSSL_cleanse(key.data(), key.size());
    return result;
}

SecretKey derive_sub_key(std::string_view label) {
    const SecretKey root = save_key();
    // The view points into root, which therefore has to stay alive during this call; its
    // destructor wipes it on return.
    Digest derived = hmac_sha256(root.view(), label);
    SecretKey result(derived);
    OPENSSL_cleanse(derived.data(), derived.size());
    return result;
}

Digest hmac_sha256(std::string_view key, std::string_view message) {
    Digest out{};
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(message.data()),
         message.size(), out.data(), &length);
    return out;
}

Digest sha256(std::string_view data) {
    Digest out{};
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), out.data(), &length, EVP_sha256(), nullptr);
    return out;
}

bool constant_time_equal(std::string_view a, std::string_view b) {
    // CRYPTO_memcmp reads the same number of bytes from both sides, so unequal lengths must leave
    // first. Only the length can show in the timing.
    if (a.size() != b.size()) return false;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string to_hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        out += kDigits[(std::uint8_t(c) >> 4) & 0xF];
        out += kDigits[std::uint8_t(c) & 0xF];
    }
    return out;
}

std::string base64_encode(std::string_view bytes) { return encode(bytes, kStdAlphabet, true); }

std::optional<std::string> base64_decode_strict(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
    // At most two "=" were counted, so a third stays in the body and is refused below.
    const std::string_view body = text.substr(0, text.size() - padding);
    if (body.find('=') != std::string_view::npos) return std::nullopt;
    // Padding must be exactly what the final group needs.
    const std::size_t tail = body.size() % 4;
    if ((padding == 0 && tail != 0) || (padding == 1 && tail != 3) || (padding == 2 && tail != 2)) return std::nullopt;
    return decode_groups(body, kStdAlphabet);
}

std::string base64url_encode_unpadded(std::string_view bytes) { return encode(bytes, kUrlAlphabet, false); }

std::optional<std::string> base64url_decode(std::string_view text) {
    std::size_t padding = 0;
    while (padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
    const std::string_view body = text.substr(0, text.size() - padding);
    if (body.find('=') != std::string_view::npos) return std::nullopt;
    // A total that is a multiple of four with one or two "=" leaves a body tail of three or two,
    // which is exact padding. "TWE" and "TWE=" both pass, "TQ=" does not.
    if (padding > 0 && (text.size() % 4 != 0 || padding > 2)) return std::nullopt;
    return decode_groups(body, kUrlAlphabet);
}

std::string zlib_compress(std::string_view bytes) {
    // Serves as capacity going in and as actual length coming out, hence the resize afterwards.
    // Even empty input yields a non-empty stream, so an empty result means that compression
    // failed.
    uLongf bound = compressBound(static_cast<uLong>(bytes.size()));
    std::string out(bound, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &bound, reinterpret_cast<const Bytef*>(bytes.data()),
                  static_cast<uLong>(bytes.size()), Z_DEFAULT_COMPRESSION) != Z_OK) {
        return {};
    }
    out.resize(bound);
    return out;
}

std::optional<std::string> zlib_decompress(std::string_view stream, std::size_t max_output) {
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) return std::nullopt;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
    zs.avail_in = static_cast<uInt>(stream.size());
    std::string out;
    char buffer[16384];
    int status = Z_OK;
    while (status == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef*>(buffer);
        zs.avail_out = sizeof(buffer);
        status = inflate(&zs, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) break;
        const std::size_t produced = sizeof(buffer) - zs.avail_out;
        // Checked before appending, so the result never grows past the limit, however far a small
        // stream would expand. With a limit of 20000, a first full buffer of 16384 passes and a
        // second is refused; exactly 20000 bytes are accepted.
        if (out.size() + produced > max_output) {
            status = Z_BUF_ERROR;
            break;
        }
        out.append(buffer, produced);
        if (status == Z_OK && produced == 0 && zs.avail_in == 0) {
            status = Z_BUF_ERROR;  // the stream ended early
            break;
        }
    }
    // Input left after the stream's end marker also counts as failure, so nothing can be appended
    // to a valid stream unnoticed.
    const bool complete = status == Z_STREAM_END && zs.avail_in == 0;
    inflateEnd(&zs);
    if (!complete) return std::nullopt;
    return out;
}

}  // namespace quelvar::progress
