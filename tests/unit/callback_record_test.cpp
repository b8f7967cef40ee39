// The newest-only store of a callback counts the records that its callback
// never got because a newer one replaced them first.
#include <gtest/gtest.h>

#include "TiravoAPI.h"
#include "gaze/latest_record.h"
#include "platform/sync.h"

namespace tiravo {
namespace {

GazeSampleStruct At(std::int64_t timestamp) {
  GazeSampleStruct sample{};
  sample.timestamp = timestamp;
  return sample;
}

// As the delivery thread does with the store's lock held.
void Deliver(CallbackRecord<GazeSampleStruct>& channel) {
  channel.deliveredSequence = channel.store.sequence();
}

TEST(CallbackRecord, CountsRecordsReplacedBeforeTheCallbackGotThem) {
  CallbackRecord<GazeSampleStruct> channel;
  const platform::Event never{platform::ResetMode::kManual};
  channel.Publish(At(1), never);
  channel.Publish(At(2), never);
  EXPECT_EQ(channel.SkippedDeliveries(), 0u) << "no callback, nothing to skip";

  channel.callbackInstalled = true;
  Deliver(channel);  // a callback installed now starts with the next record
  channel.Publish(At(3), never);
  Deliver(channel);
  channel.Publish(At(4), never);
  EXPECT_EQ(channel.SkippedDeliveries(), 0u);
  channel.Publish(At(5), never);  // 4 never reached the callback
  channel.Publish(At(6), never);  // nor 5
  EXPECT_EQ(channel.SkippedDeliveries(), 2u);
}

}  // namespace
}  // namespace tiravo
