// A backend request whose owner goes while the backend holds it: the client's cancel flag cuts
// the transfer at once, in curl's own words, long before its time-out; a flag already set sends
// nothing; and a cut transfer does not count against the backend's breaker.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include <curl/curl.h>

#include "fixtures/holding_server.h"
#include "services/competition/backend_channel.h"
#include "unit/services/competition/competition_test_support.h"

namespace test_competition_transport_cancel {

namespace qc = quelvar::competition;
using quelvar::testing::ClientRig;
using quelvar::testing::HoldingServer;

TEST(CompetitionTransportCancel, TheOwnersFlagCutsAHeldRequestAndSparesTheBreaker) {
    HoldingServer server("/rest/v1/held");
    ASSERT_TRUE(server.bound());
    ClientRig rig(server.url());
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    rig.client.cancel = cancel;

    std::thread owner([&] {
        ASSERT_TRUE(server.wait_until_held());
        cancel->store(true);
    });
    // Far longer than the cut takes: a request that ends by its time-out fails below.
    const qc::RequestOutcome outcome = qc::open_supabase_request(
        rig.client, qc::make_backend_request(rig.client.config, "GET", "/rest/v1/held", true), 30.0, 0);
    owner.join();
    EXPECT_EQ(outcome.kind, qc::RequestOutcome::Kind::Failure);
    EXPECT_EQ(outcome.transport_code, CURLE_ABORTED_BY_CALLBACK);
    EXPECT_NE(outcome.error.find("Callback aborted"), std::string::npos) << outcome.error;
    EXPECT_FALSE(rig.channel->is_circuit_open());
    EXPECT_EQ(rig.channel->status().failure_count, 0);

    // Set before the request: nothing goes out at all.
    const qc::RequestOutcome late = qc::open_supabase_request(
        rig.client, qc::make_backend_request(rig.client.config, "GET", "/rest/v1/held", true), 30.0, 0);
    EXPECT_EQ(late.transport_code, CURLE_ABORTED_BY_CALLBACK);
    EXPECT_EQ(server.held(), 1);
    server.release();
}

}  // namespace test_competition_transport_cancel
