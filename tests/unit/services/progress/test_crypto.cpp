// The primitives under the signed formats: strict Base64, bounded inflate, the keys.
#include <gtest/gtest.h>

#include "services/progress/crypto.h"

namespace progress = quelvar::progress;

namespace {

TEST(ProgressCrypto, StrictBase64AcceptsOnlyCanonicalText) {
    struct Case {
        std::string text;
        std::optional<std::string> bytes;
    };
    const std::vector<Case> cases = {
        {"", std::string()},
        {"QQ==", std::string("A")},
        {"QUI=", std::string("AB")},
        {"QUJD", std::string("ABC")},
        {"+/+/", std::string("\xfb\xff\xbf", 3)},
        {"QQ", std::nullopt},        // padding missing
        {"QQ=", std::nullopt},       // padding short
        {"QQ===", std::nullopt},     // padding excess
        {"QUJD====", std::nullopt},  // padding after a full group
        {"=QUJ", std::nullopt},      // leading padding
        {"QQ==QUJD", std::nullopt},  // data after the padding
        {"QUJD\n", std::nullopt},    // trailing line break
        {"QUJD ", std::nullopt},     // trailing blank
        {"QU\nJD", std::nullopt},    // line break inside
        {"QR==", std::nullopt},      // unused bits set
        {"QUJ-", std::nullopt},      // URL-safe character
        {"Q===", std::nullopt},      // one character of data
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(progress::base64_decode_strict(c.text), c.bytes);
    }
    for (const std::string& bytes :
         {std::string(""), std::string("A"), std::string("AB"), std::string("\0\xff\x10", 3)}) {
        EXPECT_EQ(progress::base64_decode_strict(progress::base64_encode(bytes)), bytes);
        EXPECT_EQ(progress::base64url_decode(progress::base64url_encode_unpadded(bytes)), bytes);
    }
}

TEST(ProgressCrypto, UrlSafeBase64) {
    EXPECT_EQ(progress::base64url_encode_unpadded("\xfb\xff\xbf"), "-_-_");
    EXPECT_EQ(progress::base64url_encode_unpadded("A"), "QQ");
    EXPECT_EQ(progress::base64url_decode("QQ"), std::string("A"));
    EXPECT_EQ(progress::base64url_decode("QQ=="), std::string("A"));
    EXPECT_EQ(progress::base64url_decode("QQ="), std::nullopt);
    EXPECT_EQ(progress::base64url_decode("+/+/"), std::nullopt);
    EXPECT_EQ(progress::base64url_decode("Q"), std::nullopt);
}

TEST(ProgressCrypto, InflateIsBoundedAndNeedsACompleteStream) {
    const std::string text(100000, 'z');
    const std::string stream = progress::zlib_compress(text);
    ASSERT_LT(stream.size(), 1000u);
    EXPECT_EQ(progress::zlib_decompress(stream, text.size()), text);
    EXPECT_EQ(progress::zlib_decompress(stream, text.size() - 1), std::nullopt);
    EXPECT_EQ(progress::zlib_decompress(stream.substr(0, stream.size() - 4), text.size()), std::nullopt);
    EXPECT_EQ(progress::zlib_decompress(stream + "x", text.size()), std::nullopt);
    EXPECT_EQ(progress::zlib_decompress("not zlib at all", 1000), std::nullopt);
    EXPECT_EQ(progress::zlib_decompress(progress::zlib_compress(""), 0), std::string());
}

// The known vectors belong to the default key pieces of the build (QUELVAR_SAVE_KEY_* in the top
// CMakeLists.txt); they were computed apart from this code, with openssl's HMAC-SHA-256 over the
// assembled key. A build with other pieces gets other keys and fails here on purpose: its saves
// and result lines are not readable by the default build.
TEST(ProgressCrypto, KeysAreStableAndDistinct) {
    const auto a = progress::save_key();
    const auto b = progress::save_key();
    EXPECT_EQ(a.view(), b.view());
    const auto result = progress::derive_sub_key(progress::RESULT_DOMAIN_LABEL);
    const auto coop = progress::derive_sub_key(progress::COOP_DOMAIN_LABEL);
    EXPECT_NE(result.view(), coop.view());
    EXPECT_NE(result.view(), a.view());
    EXPECT_EQ(progress::to_hex(a.view()), "1dcb69e224d22d19254be1ebfe9f8942255a9ca8cfad647037179f31a2297462");
    EXPECT_EQ(progress::to_hex(result.view()), "7f4688b8050418e3fe35992d4f990d5883039cf4d99f38cc53da6bcf36b494f1");
    EXPECT_EQ(progress::to_hex(coop.view()), "42c901dbc12ef3ab16e24f8252a210cc77ad9c781cd92025b8d4f1f2179b77a7");
}

TEST(ProgressCrypto, HmacAndCompare) {
    // RFC 4231 test case 2.
    const auto tag = progress::hmac_sha256("Jefe", "what do ya want for nothing?");
    EXPECT_EQ(progress::to_hex({reinterpret_cast<const char*>(tag.data()), tag.size()}),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    EXPECT_TRUE(progress::constant_time_equal("abc", "abc"));
    EXPECT_FALSE(progress::constant_time_equal("abc", "abd"));
    EXPECT_FALSE(progress::constant_time_equal("abc", "abcd"));
}

}  // namespace
