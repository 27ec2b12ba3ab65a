// The capped answer body as libcurl fills it, piece by piece: where the piece that runs past the
// limit starts depends on how the bytes came off the socket, and whatever it is, what is kept is
// the answer's first `limit` bytes, for an error answer is read for the codes it holds there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "services/net/curl_library.h"

namespace test_capped_body {

using quelvar::net::CappedBody;

TEST(CappedBodyFault, ThePieceThatRunsPastTheLimitLeavesWhatFits) {
    constexpr std::size_t kLimit = 64 * 1024;
    const struct {
        const char* name;
        std::vector<std::size_t> pieces;
        bool too_large;
    } cases[] = {
        {"pieces that end at the limit", {16384, 16384, 16384, 16384}, false},
        {"one byte past, pieces on the limit", {16384, 16384, 16384, 16384, 1}, true},
        {"one byte past, the headers' share first", {16273, 16384, 16384, 16384, 112}, true},
        {"a short piece over the limit", {65425, 4103}, true},
        {"one piece larger than the limit", {70000}, true},
        {"the limit and more in one piece after a byte", {1, kLimit}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string sent;
        CappedBody body;
        bool refused = false;
        for (const std::size_t size : c.pieces) {
            std::string piece;
            for (std::size_t i = 0; i < size; ++i) piece += static_cast<char>('a' + (sent.size() + i) % 26);
            sent += piece;
            const std::size_t taken = body.take(piece.data(), piece.size(), kLimit);
            // libcurl ends the transfer on any count other than the one handed in.
            refused = taken != piece.size();
            if (refused) {
                EXPECT_EQ(taken, 0u);
                break;
            }
        }
        EXPECT_EQ(body.too_large, c.too_large);
        EXPECT_EQ(refused, c.too_large);
        EXPECT_FALSE(body.out_of_memory);
        EXPECT_EQ(body.bytes.size(), std::min(sent.size(), kLimit));
        EXPECT_TRUE(body.bytes == sent.substr(0, kLimit)) << "what is kept is not the answer's beginning";
    }
}

}  // namespace test_capped_body
