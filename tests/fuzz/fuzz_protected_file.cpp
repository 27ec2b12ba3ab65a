// The protected progress file. The first byte picks the way in: the file's bytes as they are
// (plain JSON allowed or not), or the rest wrapped as a correctly signed body, so that the
// bounded inflation and the JSON parse behind the signature are reached too.
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <string>
#include <string_view>

#include "services/progress/crypto.h"
#include "services/progress/storage.h"

namespace progress = quelvar::progress;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
        case 0: std::ignore = progress::decode_protected_json(rest, false); break;
        case 1: std::ignore = progress::decode_protected_json(rest, true); break;
        default: {
            // `rest` stands for the compressed stream: sign it as a save would be signed.
            const progress::SecretKey key = progress::save_key();
            const progress::Digest tag =
                progress::hmac_sha256(key.view(), std::string(progress::SAVE_MAGIC) + std::string(rest));
            std::string blob(reinterpret_cast<const char*>(tag.data()), tag.size());
            blob += rest;
            const std::string bytes = std::string(progress::SAVE_MAGIC) + progress::base64_encode(blob);
            std::ignore = progress::decode_protected_json(bytes, false);
        }
    }
    return 0;
}
