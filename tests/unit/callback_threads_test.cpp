// The calibration and validation delivery threads: both call the one
// function set by tr_SetCalibrationCallback with the current point.
#include "gaze/callback_threads.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "calibration/calibration_signals.h"
#include "state/library_state.h"
#include "platform/thread.h"

// Points set on the two signals travel through two delivery threads into one C callback, which
// stores them for the test to check. The fixture starts both threads before each test and ends
// them through the shared disconnect event. The recorded points are shared between the delivery
// threads and the test thread, so every access holds their lock.
extern "C" void tr_SetCalibrationCallback(CalibrationCallback callback);

namespace tiravo {
namespace {

using namespace std::chrono_literals;

// Globals, because the callback is a plain function pointer and receives nothing but the point.
std::mutex pointsLock;
std::condition_variable pointsChanged;
std::vector<CalibPointStruct> points;

void TR_API RecordPoint(CalibPointStruct point) {
  std::lock_guard guard(pointsLock);
  points.push_back(point);
  pointsChanged.notify_all();
}

// Waits (bounded) until `count` points have arrived.
bool WaitForPoints(std::size_t count) {
  // The predicate is checked before sleeping, so points that arrived earlier count too. The count
  // is the total since SetUp, not the number of new points.
  std::unique_lock guard(pointsLock);
  return pointsChanged.wait_for(guard, 5s, [&] { return points.size() >= count; });
}

class CalibrationCallbackThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    {
      // Empties what the previous test recorded, and the inner block frees the lock before the
      // threads start.
      std::lock_guard guard(pointsLock);
      points.clear();
    }
    calibration_.Start("CalibrationCallback", CalibrationCallbackThread);
    validation_.Start("ValidationCallback", ValidationCallbackThread);
  }
  void TearDown() override {
    tr_SetCalibrationCallback(nullptr);
    // The event must stay set until both joins return, and be reset afterwards so that the next
    // test's threads don't end at once.
    State().disconnectEvent.Set();
    calibration_.Join();
    validation_.Join();
    State().disconnectEvent.Reset();
  }

 private:
  platform::WorkerThread calibration_;
  platform::WorkerThread validation_;
};

TEST_F(CalibrationCallbackThreads, ValidationAndCalibrationPointsReachTheCalibrationCallback) {
  tr_SetCalibrationCallback(RecordPoint);
  ValidationPointSignal().Set(CalibPointStruct{2, 300, 400});
  // Each signal has its own thread, so without this wait the order of the first two points would
  // be open.
  ASSERT_TRUE(WaitForPoints(1));
  CalibrationPointSignal().Set(CalibPointStruct{1, 10, 20});
  ASSERT_TRUE(WaitForPoints(2));
  // The end of a run: no current point any more.
  CalibrationPointSignal().Set(std::nullopt);
  ASSERT_TRUE(WaitForPoints(3));

  std::lock_guard guard(pointsLock);
  EXPECT_EQ(points[0].number, 2);
  EXPECT_EQ(points[0].positionX, 300);
  EXPECT_EQ(points[0].positionY, 400);
  EXPECT_EQ(points[1].number, 1);
  EXPECT_EQ(points[1].positionX, 10);
  EXPECT_EQ(points[2].number, -1);
  EXPECT_EQ(points[2].positionX, -1);
  EXPECT_EQ(points[2].positionY, -1);
}

TEST_F(CalibrationCallbackThreads, NoPointIsDeliveredAfterTheCallbackIsCleared) {
  tr_SetCalibrationCallback(RecordPoint);
  ValidationPointSignal().Set(CalibPointStruct{1, 1, 1});
  ASSERT_TRUE(WaitForPoints(1));
  ClearGazeCallbacks();
  EXPECT_EQ(State().callbacks.calibration.load(), nullptr);
  // One point on each signal, so both threads are checked against the cleared callback.
  ValidationPointSignal().Set(CalibPointStruct{2, 2, 2});
  CalibrationPointSignal().Set(CalibPointStruct{3, 3, 3});
  // A point that did arrive would have come by now; none may.
  std::unique_lock guard(pointsLock);
  // On timeout wait_for returns the predicate's value; the first point is still stored, so only a
  // size above 1 means a late delivery.
  EXPECT_FALSE(pointsChanged.wait_for(guard, 200ms, [] { return points.size() > 1; }));
}

}  // namespace
}  // namespace tiravo
