#pragma once
// Signatures on the result lines the overlay app appends inside the game: a line is trusted
// only when its tag, keyed with the result sub-key, covers every byte of its text.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "services/progress/crypto.h"

namespace quelvar::progress {

inline constexpr std::string_view RESULT_SIG_SEP = " | Sig: ";
inline constexpr std::size_t RESULT_TAG_HEX_LEN = 16;

// The 32-byte result sub-key, derived from the save key. Never log it.
progress::SecretKey result_key();

// The whole HMAC-SHA-256 of the message under the result key, 64 lower-case hex digits.
std::string compute_result_digest_hex(std::string_view message);
// The tag a signed line carries: the first 16 digits of the digest above.
std::string compute_result_signature(std::string_view message);

struct SignedLine {
    std::string message;  // every byte before the last separator, line break removed
    std::string tag;      // what follows the separator, as found (pure ASCII)
};
// Nothing when the line has no separator or its tag part is not pure ASCII.
std::optional<SignedLine> split_signed_result_line(std::string_view raw_line);
// True only when the line's tag is the signature of its own message.
[[nodiscard]] bool verify_result_line(std::string_view raw_line);
// The message as UTF-8 text; nothing when there is no signature field or the message is not
// valid UTF-8. Does not verify: call verify_result_line first.
std::optional<std::string> strip_result_signature(std::string_view raw_line);

}  // namespace quelvar::progress
