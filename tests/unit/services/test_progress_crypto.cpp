// The primitives under the signed formats: strict Base64, bounded inflate, the keys.
#include <gtest/gtest.h>

#include "services/progress_crypto.h"

namespace crypto = quelvar::progress_crypto;

namespace {

// Checks the Base64 codecs, the zlib wrapper, the key functions, the HMAC and the byte comparison
// through their return values alone. A refused decode or inflate comes back as nullopt, which
// keeps it apart from a valid empty result. Round trips tie each encoder to its decoder. The tests
// share no state, so their order does not matter.
TEST(ProgressCrypto, StrictBase64AcceptsOnlyCanonicalText) {
    struct Case {
        std::string text;
        std::optional<std::string> bytes;
    };
    // Q is 16, or 010000, and after the first character only its top two bits belong to the byte.
    // R is 17, or 010001, so QR== would give the same A with a stray bit; accepting it would let
    // two texts stand for the same bytes.
    const std::vector<Case> cases = {
        {"", std::string()},
        {"QQ==", std::string("A")},
        {"QUI=", std::string("AB")},
        {"QUJD", std::string("ABC")},
        {"+/+/", std::string("\xfb\xff\xbf", 3)},
        {"QQ", std::nullopt},          // padding missing
        {"QQ=", std::nullopt},         // padding short
        {"QQ===", std::nullopt},       // padding excess
        {"QUJD====", std::nullopt},    // padding after a full group
        {"=QUJ", std::nullopt},        // leading padding
        {"QQ==QUJD", std::nullopt},    // data after the padding
        {"QUJD\n", std::nullopt},      // trailing line break
        {"QUJD ", std::nullopt},       // trailing blank
        {"QU\nJD", std::nullopt},      // line break inside
        {"QR==", std::nullopt},        // unused bits set
        {"QUJ-", std::nullopt},        // URL-safe character
        {"Q===", std::nullopt},        // one character of data
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(crypto::base64_decode_strict(c.text), c.bytes);
    }
    // The last string needs its explicit length of 3: it starts with a null byte, and without the
    // length it would be empty.
    for (const std::string& bytes : {std::string(""), std::string("A"), std::string("AB"), std::string("\0\xff\x10", 3)}) {
        EXPECT_EQ(crypto::base64_decode_strict(crypto::base64_encode(bytes)), bytes);
        EXPECT_EQ(crypto::base64url_decode(crypto::base64url_encode_unpadded(bytes)), bytes);
    }
}

TEST(ProgressCrypto, UrlSafeBase64) {
    // The 24 bits split into 62, 63, 62, 63, the two values whose characters differ between the
    // alphabets.
    EXPECT_EQ(crypto::base64url_encode_unpadded("\xfb\xff\xbf"), "-_-_");
    EXPECT_EQ(crypto::base64url_encode_unpadded("A"), "QQ");
    EXPECT_EQ(crypto::base64url_decode("QQ"), std::string("A"));
    EXPECT_EQ(crypto::base64url_decode("QQ=="), std::string("A"));
    // Padding may be left out here, but when present it must be complete.
    EXPECT_EQ(crypto::base64url_decode("QQ="), std::nullopt);
    EXPECT_EQ(crypto::base64url_decode("+/+/"), std::nullopt);
    // One character carries six bits, too few for a byte.
    EXPECT_EQ(crypto::base64url_decode("Q"), std::nullopt);
}

TEST(ProgressCrypto, InflateIsBoundedAndNeedsACompleteStream) {
    const std::string text(100000, 'z');
    const std::string stream = crypto::zlib_compress(text);
    ASSERT_LT(stream.size(), 1000u);
    EXPECT_EQ(crypto::zlib_decompress(stream, text.size()), text);
    EXPECT_EQ(crypto::zlib_decompress(stream, text.size() - 1), std::nullopt);
    // The last four bytes of a zlib stream are its checksum, so all the text is there and the
    // stream must still be refused.
    EXPECT_EQ(crypto::zlib_decompress(stream.substr(0, stream.size() - 4), text.size()), std::nullopt);
    EXPECT_EQ(crypto::zlib_decompress(stream + "x", text.size()), std::nullopt);
    EXPECT_EQ(crypto::zlib_decompress("not zlib at all", 1000), std::nullopt);
    EXPECT_EQ(crypto::zlib_decompress(crypto::zlib_compress(""), 0), std::string());
}

TEST(ProgressCrypto, KeysAreStableAndDistinct) {
    const auto a = crypto::save_key();
    const auto b = crypto::save_key();
    EXPECT_EQ(a.view(), b.view());
    const auto result = crypto::derive_sub_key(crypto::RESULT_DOMAIN_LABEL);
    const auto coop = crypto::derive_sub_key(crypto::COOP_DOMAIN_LABEL);
    EXPECT_NE(result.view(), coop.view());
    EXPECT_NE(result.view(), a.view());
    // Pins the derivation: HMAC-SHA256 with the save key as key and the label as message. Another
    // derivation would change every sub key.
    const auto expected = crypto::hmac_sha256(a.view(), crypto::RESULT_DOMAIN_LABEL);
    EXPECT_EQ(result.view(), std::string_view(reinterpret_cast<const char*>(expected.data()), expected.size()));
}

TEST(ProgressCrypto, HmacAndCompare) {
    // RFC 4231 test case 2.
    const auto tag = crypto::hmac_sha256("Jefe", "what do ya want for nothing?");
    EXPECT_EQ(crypto::to_hex({reinterpret_cast<const char*>(tag.data()), tag.size()}),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    EXPECT_TRUE(crypto::constant_time_equal("abc", "abc"));
    EXPECT_FALSE(crypto::constant_time_equal("abc", "abd"));
    EXPECT_FALSE(crypto::constant_time_equal("abc", "abcd"));
}

}  // namespace
