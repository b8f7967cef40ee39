// Layout of the public records as seen from C++ and from C. The header pins
// absolute sizes and offsets at compile time; these tests check what those
// checks cannot: that both languages agree, that fields keep their published
// order, and how the 64-bit and 32-bit record families relate.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <set>
#include <span>
#include <string>
#include <type_traits>

#include "TiravoAPI.h"
#include "layout_table.h"

namespace {

const LayoutEntry kCppLayout[] = {
#include "record_fields.inc"
};

std::span<const LayoutEntry> CLayout() {
  std::size_t count = 0;
  const LayoutEntry* entries = LayoutAsSeenByC(&count);
  return {entries, count};
}

std::string NameOf(const LayoutEntry& entry) {
  return std::string(entry.record) + (entry.field ? std::string(".") + entry.field : "");
}

// Records go to callbacks by value and are copied with memcpy by C callers:
// in C++ they must stay plain data, the ImageStruct constructor included.
template <typename... Records>
constexpr bool AllPlainData() {
  return ((std::is_standard_layout_v<Records> && std::is_trivially_copyable_v<Records>)&&...);
}
static_assert(AllPlainData<EyeValueStruct, GazeSampleStruct, GazeSample32Struct, GazeEventStruct,
                           GazeEvent32Struct, TrackerInfoStruct, CalibrationSetupStruct,
                           CalibPointStruct, AccuracyResultStruct, ImageStruct, AoiRectStruct,
                           AoiDefinitionStruct, MonitorGeometryStruct, StandAloneGeometryStruct,
                           LYNMonitorGeometryStruct, LYNStandAloneGeometryStruct, ClockOffsetStruct,
                           EyeQualityStruct, DataQualityStruct, StreamStatisticsStruct,
                           LocalRecordingStatusStruct, LslOutletStatusStruct>());

// Callbacks take their record by value, never by address.
static_assert(std::is_same_v<SampleCallback, void(TR_API*)(GazeSampleStruct)>);
static_assert(std::is_same_v<EventCallback, void(TR_API*)(GazeEventStruct)>);
static_assert(std::is_same_v<CalibrationCallback, void(TR_API*)(CalibPointStruct)>);
static_assert(std::is_same_v<ImageCallback, void(TR_API*)(ImageStruct)>);

TEST(RecordLayout, CAndCppSeeTheSameRecords) {
  const auto c_layout = CLayout();
  ASSERT_EQ(c_layout.size(), std::size(kCppLayout));
  for (std::size_t i = 0; i < c_layout.size(); ++i) {
    const LayoutEntry& cpp = kCppLayout[i];
    const LayoutEntry& c = c_layout[i];
    SCOPED_TRACE(NameOf(cpp));
    EXPECT_EQ(NameOf(c), NameOf(cpp));
    EXPECT_EQ(c.offset, cpp.offset);
    EXPECT_EQ(c.size, cpp.size);
  }
}

// Walks each record's fields in published order: each starts after the end of
// the one before, leaves at most alignment padding, and ends inside the
// record. A field declared out of order or an undeclared field shows up here.
TEST(RecordLayout, FieldsFollowPublishedOrderWithOnlyAlignmentPadding) {
  constexpr std::size_t kMaxPadding = 7;
  const LayoutEntry* record = nullptr;
  std::size_t previous_end = 0;
  auto check_tail = [&] {
    if (record == nullptr) return;
    SCOPED_TRACE(record->record);
    EXPECT_LE(previous_end, record->size);
    EXPECT_LE(record->size - previous_end, kMaxPadding);
  };
  for (const LayoutEntry& entry : kCppLayout) {
    if (entry.field == nullptr) {
      check_tail();
      record = &entry;
      previous_end = 0;
      continue;
    }
    SCOPED_TRACE(NameOf(entry));
    ASSERT_NE(record, nullptr);
    EXPECT_GE(entry.offset, previous_end);
    EXPECT_LE(entry.offset - previous_end, kMaxPadding);
    previous_end = entry.offset + entry.size;
  }
  check_tail();
}

// Every 64-bit value (int64, double, and the pointer of a 64-bit build) sits
// on an 8-byte boundary, and a record holding one has a size that keeps it
// there in arrays.
TEST(RecordLayout, EightByteFieldsSitOnEightByteBoundaries) {
  std::set<std::string> records_with_wide_fields;
  for (const LayoutEntry& entry : kCppLayout) {
    if (entry.field != nullptr && entry.size == 8) {
      SCOPED_TRACE(NameOf(entry));
      EXPECT_EQ(entry.offset % 8, 0u);
      records_with_wide_fields.insert(entry.record);
    }
  }
  EXPECT_EQ(records_with_wide_fields.count("GazeEventStruct"), 1u);
  for (const LayoutEntry& entry : kCppLayout) {
    if (entry.field == nullptr && records_with_wide_fields.count(entry.record) != 0) {
      SCOPED_TRACE(entry.record);
      EXPECT_EQ(entry.size % 8, 0u);
    }
  }
}

TEST(RecordLayout, Event32PutsTypeAndEyeAfterTheDoublesWhereEventPutsThemFirst) {
  EXPECT_EQ(offsetof(GazeEventStruct, eventType), 0u);
  EXPECT_EQ(offsetof(GazeEventStruct, eye), 1u);
  EXPECT_LT(offsetof(GazeEventStruct, eye), offsetof(GazeEventStruct, startTime));

  EXPECT_EQ(offsetof(GazeEvent32Struct, startTime), 0u);
  EXPECT_EQ(offsetof(GazeEvent32Struct, eventType),
            offsetof(GazeEvent32Struct, positionY) + sizeof(double));
  EXPECT_EQ(offsetof(GazeEvent32Struct, eye), offsetof(GazeEvent32Struct, eventType) + 1);
  EXPECT_EQ(sizeof(GazeEvent32Struct), sizeof(GazeEventStruct));
}

// A caller that reads the 32-bit sample finds the eyes and the plane number
// where the 64-bit sample has them; only the timestamp's type differs.
TEST(RecordLayout, Sample32AndSampleShareEverythingButTheTimestampType) {
  EXPECT_EQ(sizeof(GazeSample32Struct), sizeof(GazeSampleStruct));
  EXPECT_EQ(offsetof(GazeSample32Struct, leftEye), offsetof(GazeSampleStruct, leftEye));
  EXPECT_EQ(offsetof(GazeSample32Struct, rightEye), offsetof(GazeSampleStruct, rightEye));
  EXPECT_EQ(offsetof(GazeSample32Struct, planeNumber), offsetof(GazeSampleStruct, planeNumber));
  static_assert(std::is_same_v<decltype(GazeSampleStruct::timestamp), std::int64_t>);
  static_assert(std::is_same_v<decltype(GazeSample32Struct::timestamp), double>);
}

// The numbers are part of the binary interface: callers compare against them
// and bindings in other languages copy them.
TEST(ResultCodes, CarryTheirPublishedNumbers) {
  struct Code {
    const char* name;
    int value;
    int published;
  };
#define CODE(name, published) \
  { #name, name, published }
  const Code codes[] = {
      CODE(RC_SUCCESS, 1),
      CODE(RC_NO_VALID_DATA, 2),
      CODE(RC_CALIBRATION_ABORTED, 3),
      CODE(RC_COULD_NOT_CONNECT, 100),
      CODE(RC_NOT_CONNECTED, 101),
      CODE(RC_NOT_CALIBRATED, 102),
      CODE(RC_NOT_VALIDATED, 103),
      CODE(RC_SERVER_NOT_STARTED, 104),
      CODE(RC_SERVER_NOT_RESPONDING, 105),
      CODE(RC_WRONG_DEVICE, 111),
      CODE(RC_WRONG_PARAMETER, 112),
      CODE(RC_WRONG_CALIBRATION_METHOD, 113),
      CODE(RC_CREATE_SOCKET, 121),
      CODE(RC_CONNECT_SOCKET, 122),
      CODE(RC_BIND_SOCKET, 123),
      CODE(RC_CLOSE_SOCKET, 124),
      CODE(RC_RESPONSE_TIMEOUT, 131),
      CODE(RC_SERVER_VERSION_TOO_OLD, 133),
      CODE(RC_LOG_NOT_OPENED, 171),
      CODE(RC_SEND_FAILED, 181),
      CODE(RC_RECORDING_EMPTY, 191),
      CODE(RC_RECORDING_RUNNING, 192),
      CODE(RC_RECORDING_STOPPED, 193),
      CODE(RC_RECORDER_NOT_READY, 194),
      CODE(RC_NO_SERVER_INSTALLED, 201),
      CODE(RC_PORT_CHECK_FAILED, 211),
      CODE(RC_PORT_CHECK_ANSWER_1, 212),
      CODE(RC_PORT_CHECK_ANSWER_3, 213),
      CODE(RC_PORT_NOT_OPENED, 220),
      CODE(RC_AOI_LIST_ERROR, 222),
      CODE(RC_LOCAL_RECORDING_RUNNING, 230),
      CODE(RC_LOCAL_RECORDING_NOT_WRITTEN, 231),
      CODE(RC_LSL_NOT_AVAILABLE, 232),
      CODE(RC_WAIT_FAILED, 702),
  };
#undef CODE
  for (const Code& code : codes) {
    EXPECT_EQ(code.value, code.published) << code.name;
  }
}

}  // namespace
