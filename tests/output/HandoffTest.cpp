#include "output/Handoff.h"
#include "output/TableExport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// More items than may wait at once, so the producer is held back and resumes.
constexpr int manyItems = 100;

TEST(HandoffTest, ItemsArriveInOrderAndFinishWaitsForTheLast) {
    std::vector<int> used;
    output::Handoff<int> handoff([&](int& item) { used.push_back(item); }, 4);
    for (int i = 0; i < manyItems; ++i)
        handoff.push(i);
    handoff.finish();
    ASSERT_EQ(used.size(), std::size_t(manyItems));
    for (int i = 0; i < manyItems; ++i)
        EXPECT_EQ(used[std::size_t(i)], i);
}

// A consumer that fails (a full disk while writing) stops the producer with its error instead of letting it
// go on; whether the error meets a later push or finish() depends on timing, so both are allowed.
TEST(HandoffTest, TheConsumersErrorReachesTheProducer) {
    int usedAfterFailure = 0;
    bool failed = false;
    output::Handoff<int> handoff(
        [&](const int& item) {
            if (failed)
                ++usedAfterFailure;
            if (item == 3) {
                failed = true;
                throw output::ExportError(QStringLiteral("磁盘已满"));
            }
        },
        2);
    try {
        for (int i = 0; i < manyItems; ++i)
            handoff.push(i);
        handoff.finish();
        FAIL() << "the failure was not reported";
    } catch (const output::ExportError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("磁盘已满"));
    }
    EXPECT_EQ(usedAfterFailure, 0) << "nothing is used after the failure";
}

} // namespace
