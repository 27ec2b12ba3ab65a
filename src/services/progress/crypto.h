#pragma once
// The primitives under every signed artefact of the program (protected saves, co-op codes,
// overlay result lines): the product's save key and its sub-keys, HMAC-SHA-256, constant-time
// comparison, strict Base64 and bounded zlib. Keys live in buffers that wipe themselves.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quelvar::progress {

using Digest = std::array<unsigned char, 32>;

// 32 key bytes that are wiped when they go out of scope. Never log or print one.
class SecretKey {
public:
    SecretKey() = default;
    explicit SecretKey(const Digest& bytes) : bytes_(bytes) {}
    SecretKey(const SecretKey&) = delete;
    SecretKey& operator=(const SecretKey&) = delete;
    SecretKey(SecretKey&& other) noexcept;
    SecretKey& operator=(SecretKey&& other) noexcept;
    ~SecretKey();

    const unsigned char* data() const { return bytes_.data(); }
    static constexpr std::size_t size() { return 32; }
    std::string_view view() const { return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()}; }

private:
    Digest bytes_{};
};

// Domain labels of the two sub-keys; fixed for the life of the product.
inline constexpr std::string_view RESULT_DOMAIN_LABEL = "quelvar.result-line.v1";
inline constexpr std::string_view COOP_DOMAIN_LABEL = "quelvar.coop-code.v1";

// The save key, assembled anew on every call from the build's pieces.
SecretKey save_key();
// HMAC-SHA-256 of the label keyed with the save key.
SecretKey derive_sub_key(std::string_view label);

Digest hmac_sha256(std::string_view key, std::string_view message);
Digest sha256(std::string_view data);
// Equal length and equal bytes, in time that does not depend on where they differ.
[[nodiscard]] bool constant_time_equal(std::string_view a, std::string_view b);
std::string to_hex(std::string_view bytes);

// Standard alphabet with "=" padding.
std::string base64_encode(std::string_view bytes);
// Strict: only the alphabet, exact padding, nothing after it, no white space.
std::optional<std::string> base64_decode_strict(std::string_view text);
// URL-safe alphabet ("-", "_"), no padding.
std::string base64url_encode_unpadded(std::string_view bytes);
// URL-safe alphabet; padding optional but, when present, exact.
std::optional<std::string> base64url_decode(std::string_view text);

// One zlib stream at the default level.
std::string zlib_compress(std::string_view bytes);
// Inflates one complete zlib stream (nothing after it); nothing when the stream is broken,
// incomplete, or would produce more than `max_output` bytes.
std::optional<std::string> zlib_decompress(std::string_view stream, std::size_t max_output);

}  // namespace quelvar::progress
