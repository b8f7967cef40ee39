// NOX glasses: while the newest scene video header announces a frame whose
// last fragment has the length of a sample datagram, samples of that length
// are still samples, not fragments of the frame.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "TiravoAPI.h"
#include "eventually.h"
#include "simulator_fixture.h"

namespace tiravo::test {
namespace {

using namespace std::chrono_literals;

// The time stamps of the samples the simulator sent with one length.
class SentSamples {
 public:
  void Observe(std::string_view datagram) {
    if (datagram.rfind("ET_SPL ", 0) != 0) return;
    std::lock_guard guard(lock_);
    if (length_ == 0) {
      lastLength_ = datagram.size();
      return;
    }
    if (datagram.size() != length_) return;
    const std::string text(datagram.substr(7));
    times_.push_back(std::strtoll(text.c_str(), nullptr, 10));
  }
  // From now on, only samples of the length of the last one count.
  std::size_t CountFromNow() {
    std::lock_guard guard(lock_);
    length_ = lastLength_;
    return length_;
  }
  std::vector<std::int64_t> Times() {
    std::lock_guard guard(lock_);
    return times_;
  }

 private:
  std::mutex lock_;
  std::size_t lastLength_ = 0;
  std::size_t length_ = 0;
  std::vector<std::int64_t> times_;
};

class FragmentLength : public SimulatorTest {};

TEST_F(FragmentLength, SamplesOfTheAnnouncedLastFragmentLengthAreSamples) {
  sim::SimulatorConfig config = DefaultSimulatorConfig();
  config.device = sim::DeviceKind::Nox;
  StartSimulator(config);
  SentSamples sent;
  simulator().setSendObserver([&](std::string_view datagram) { sent.Observe(datagram); });
  ASSERT_EQ(Connect(), RC_SUCCESS);
  ASSERT_TRUE(simulator().waitForCommand("ET_STR", 10s));
  // The camera's own headers would announce other sizes soon: only the
  // header of this test announces one.
  ASSERT_EQ(tr_Log("DISABLE API FUNCTIONALITY: SCENEVIDEO_STREAMING"), RC_SUCCESS);
  ASSERT_TRUE(simulator().waitForCommand("ET_ESV", 10s));
  std::this_thread::sleep_for(200ms);  // a frame that was on its way

  // A frame of two full fragments and a last one of a sample's length.
  const std::size_t length = sent.CountFromNow();
  ASSERT_GT(length, 0u);
  simulator().sendRaw("ET_SVF 1280 960 " + std::to_string(100000 + length) + " 1 P");
  ASSERT_TRUE(Eventually([&] { return sent.Times().size() >= 50; }, 20s));
  std::vector<std::int64_t> due = sent.Times();
  due.erase(due.begin());  // the first may have passed before the header

  std::set<std::int64_t> got;
  EXPECT_TRUE(Eventually(
      [&] {
        GazeSampleStruct samples[256];
        for (int n; (n = tr_ReadSamples(samples, 256)) > 0;) {
          for (int i = 0; i < n; ++i) got.insert(samples[i].timestamp);
        }
        for (std::int64_t time : due) {
          if (got.count(time) == 0) return false;
        }
        return true;
      },
      20s, 10ms))
      << "samples of " << length << " bytes were taken for scene video";
  simulator().setSendObserver({});
}

}  // namespace
}  // namespace tiravo::test
