/*
 * Checks, byte for byte, the texts that the command builders produce. AllCases calls the builders
 * and sets each result beside the datagram expected for it, and one parameterized test adds the
 * line feed and compares the two. Some builders return an optional: the table covers arguments
 * they take, the CommandFormatsWithoutText tests cover arguments they refuse. The last test is
 * about texts to be embedded in a command and the characters IsSafeCommandText flags in them. It
 * all works on strings, without a socket.
 */
#include "link/command_formats.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace tiravo::commands {
namespace {

// The row owns its text, since a builder's result would otherwise end with the expression that
// made it. The other two members refer to string literals, which live as long as the program, so
// googletest can copy rows freely.
struct Case {
  // Becomes part of the test's name, so it must be unique in the table and made of letters and
  // digits; googletest refuses duplicate or malformed names when it registers the suite.
  const char* name;
  // Still without the line feed that ends the datagram. ImageMessage brings one of its own, which
  // is why its expected bytes end in two.
  std::string text;
  std::string_view expected;  // the datagram as it goes out: text and one line feed
};

// Googletest finds this function through the namespace of Case, so both must stay in the same one.
// Without it a failure would show the row as raw bytes, pointers included.
void PrintTo(const Case& row, std::ostream* out) { *out << row.name; }

// Used when a builder returns an empty optional. Every expected datagram begins with ET_, so this
// text can't match one: the row fails with a readable message, where value() would throw while the
// table is still being built.
std::string Missing() { return "<no command>"; }

// The outer braces are for std::array and the array inside it, the inner ones for the two points.
// The SetPoints rows pass the count separately, and the numbers follow it flattened in array
// order: 2 10 20 30 40.
constexpr std::array<PointPosition, 2> kTwoPoints{{{10, 20}, {30, 40}}};

// The builders run when googletest expands the suite, before any test body, so a row can't rely on
// state that a fixture sets up. Some rows pin down a mapping: precision level 0 goes out as 1 and
// level 1 as 3, and MonocularMode turns 0 into LEFT but both 1 and 3 into RIGHT.
std::vector<Case> AllCases() {
  // Save's fields are positional, so an empty field is dropped at the end but written as "" when a
  // later one follows: Save("exp1", "", "ann", false) gives "exp1.trd" "" "ann". The extension
  // rules differ: Save keeps a name that holds .trd anywhere, as in a.trd.bak, while
  // SaveCalibration looks at the end, so a.cal.old becomes a.cal.old.cal. Profile names enter the
  // geometry commands unchanged; where a row shows quotes around one, they come from calling Quote
  // first.
  return {
      // Streams.
      {"StopSamples", StopSamples(), "ET_EST\n"},
      {"StopEvents", StopEvents(), "ET_EFX\n"},
      {"StopEyeImages", StopEyeImages(), "ET_EIM\n"},
      {"StopSceneVideo", StopSceneVideo(), "ET_ESV\n"},
      {"StartSamples", StartSamples(), "ET_STR\n"},
      {"StartEyeImages", StartEyeImages(), "ET_SIM 10\n"},
      {"StartSceneVideo", StartSceneVideo(), "ET_SSV\n"},
      {"SampleFormatLyn", SampleFormat(1).value_or(Missing()),
       "ET_FRM \"%TU %ET %SX %SY %DX %DY %EX %EY %EZ %PX %PY %PD\"\n"},
      {"SampleFormatLynOem", SampleFormat(2).value_or(Missing()),
       "ET_FRM \"%TU %ET %SX %SY %DX %DY %EX %EY %EZ %PX %PY %PD\"\n"},
      {"SampleFormatQuova", SampleFormat(3).value_or(Missing()),
       "ET_FRM \"%TU %ET %SX %SY %DX %DY\"\n"},
      {"SampleFormatMriMeg", SampleFormat(4).value_or(Missing()),
       "ET_FRM \"%TU %ET %SX %SY %DX %DY\"\n"},
      {"SampleFormatCustom", SampleFormat(7).value_or(Missing()),
       "ET_FRM \"%TU %ET %SX %SY %DX %DY\"\n"},
      {"SampleFormatOrm", SampleFormat(5).value_or(Missing()),
       "ET_FRM \"%TU %ET %SX %SY %DX %DY %IP\"\n"},
      {"SampleFormatNox", SampleFormat(6).value_or(Missing()),
       "ET_FRM \"%TU %ET %SX %SY %DX %DY %IP\"\n"},
      {"EventDetection", EventDetection(80, 50), "ET_FIX 80 50\n"},

      // Connection questions and system information.
      {"Ping", Ping(), "ET_PNG\n"},
      {"QueryDevice", QueryDevice(), "ET_INF dev\n"},
      {"QueryVersion", QueryVersion(), "ET_INF ver\n"},
      {"QueryFrameRate", QueryFrameRate(), "ET_SRT\n"},
      {"QuerySerialNumber", QuerySerialNumber(), "ET_INF SER\n"},
      {"QueryHeadBox", QueryHeadBox(), "ET_HDR\n"},
      {"QueryBinocularMode", QueryBinocularMode(), "ET_BIN\n"},
      {"Quit", Quit(), "ET_QUT\n"},

      // Device settings.
      {"FrameRate", FrameRate(60), "ET_SRT 60\n"},
      {"PrecisionLevel0", PrecisionLevel(0).value_or(Missing()), "ET_PDI 1\n"},
      {"PrecisionLevel1", PrecisionLevel(1).value_or(Missing()), "ET_PDI 3\n"},
      {"DisplaySize", DisplaySize(1920, 1080), "ET_CSZ 1920 1080\n"},
      {"TrackingParameter", TrackingParameter(1, 15, 256), "ET_SFT 1 15 256\n"},
      {"MonocularLeft", MonocularMode(0), "ET_BIN MONOCULAR LEFT\n"},
      {"MonocularRight", MonocularMode(1), "ET_BIN MONOCULAR RIGHT\n"},
      {"MonocularRightForAnyOtherEye", MonocularMode(3), "ET_BIN MONOCULAR RIGHT\n"},
      {"FlexibleBinocularLeft", FlexibleBinocularMode(0), "ET_BIN FLEXBINOCULAR LEFT\n"},
      {"FlexibleBinocularRight", FlexibleBinocularMode(1), "ET_BIN FLEXBINOCULAR RIGHT\n"},
      {"FlexibleBinocularBoth", FlexibleBinocularMode(2), "ET_BIN FLEXBINOCULAR BOTH\n"},
      {"FlexibleBinocularWithoutEye", FlexibleBinocularModeWithoutEye(), "ET_BIN FLEXBINOCULAR\n"},
      {"HighPerformanceOn", HighPerformanceMode(true), "ET_PHP ON\n"},
      {"HighPerformanceOff", HighPerformanceMode(false), "ET_PHP OFF\n"},
      {"PauseEyetracking", PauseEyetracking(), "ET_GST PAUSE\n"},
      {"ContinueEyetracking", ContinueEyetracking(), "ET_GST RUN\n"},

      // Recording.
      {"StartRecording", StartRecording(), "ET_REC\n"},
      {"StartVideoRecording", StartVideoRecording(), "ET_VRE\n"},
      {"StopRecording", StopRecording(), "ET_STP\n"},
      {"StopVideoRecording", StopVideoRecording(), "ET_VST\n"},
      {"PauseRecording", PauseRecording(), "ET_PSE\n"},
      {"ClearRecordingBuffer", ClearRecordingBuffer(), "ET_CLR\n"},
      {"ClearVideoBuffer", ClearVideoBuffer(), "ET_VCL\n"},
      {"QueryRecorderState", QueryRecorderState(), "ET_QRS\n"},
      {"ContinueGluedToText", ContinueRecording("trial2"), "ET_CNTtrial2\n"},
      {"ContinueKeepsLeadingBlank", ContinueRecording(" trial2"), "ET_CNT trial2\n"},
      {"ContinueWithoutText", ContinueRecording(""), "ET_CNT\n"},
      {"SaveNameOnly", Save("exp1", "", "", false), "ET_SAV \"exp1.trd\"\n"},
      {"SaveEmptyFieldsOverwrite", Save("exp1", "", "", true),
       "ET_SAV \"exp1.trd\" \"\" \"\" \"OVR\"\n"},
      {"SaveDescriptionOnly", Save("exp1", "d", "", false), "ET_SAV \"exp1.trd\" \"d\"\n"},
      {"SaveDescriptionOverwrite", Save("exp1", "d", "", true),
       "ET_SAV \"exp1.trd\" \"d\" \"\" \"OVR\"\n"},
      {"SaveUserWithoutDescription", Save("exp1", "", "ann", false),
       "ET_SAV \"exp1.trd\" \"\" \"ann\"\n"},
      {"SaveAllFieldsKeepsTrdName", Save("exp1.trd", "d", "ann", true),
       "ET_SAV \"exp1.trd\" \"d\" \"ann\" \"OVR\"\n"},
      {"SaveEmptyNameIsTmp", Save("", "", "", false), "ET_SAV \"tmp.trd\"\n"},
      {"SaveBareExtensionIsTmp", Save(".trd", "", "", false), "ET_SAV \"tmp.trd\"\n"},
      {"SaveNameHoldingTrdKept", Save("a.trd.bak", "", "", false), "ET_SAV \"a.trd.bak\"\n"},
      {"SaveVideoAppendsAvi", SaveVideo("exp1", false), "ET_VSV exp1.avi\n"},
      {"SaveVideoOverwrite", SaveVideo("exp1.avi", true), "ET_VSV exp1.avi \"OVR\"\n"},
      {"ImageMessageEndsInTwoLineFeeds", ImageMessage("abc"), "ET_REM \"abc\"\n\n"},
      {"AoiEntering", AoiRemark(AoiEvent::kEntering, "A1", "hit"),
       "ET_REM \"Entering AOI A1 - Message: hit\"\n"},
      {"AoiLeaving", AoiRemark(AoiEvent::kLeaving, "A1", "hit"),
       "ET_REM \"Leaving AOI A1 - Message: hit\"\n"},
      {"AoiStartFixating", AoiRemark(AoiEvent::kStartFixating, "A1", "hit"),
       "ET_REM \"Start fixating in AOI A1 - Message: hit\"\n"},
      {"AoiStopFixating", AoiRemark(AoiEvent::kStopFixating, "A1", ""),
       "ET_REM \"Stop fixating in AOI A1 - Message: \"\n"},

      // Calibration and validation.
      {"CalibrateNoPoints", Calibrate(0), "ET_CAL 0\n"},
      {"CalibrateFivePoints", Calibrate(5), "ET_CAL 5\n"},
      {"CalibrateThirteenPoints", Calibrate(13), "ET_CAL 13\n"},
      {"AcceptCalibrationPoint", AcceptCalibrationPoint(), "ET_ACC\n"},
      {"AbortCalibration", AbortCalibration(), "ET_BRK\n"},
      {"ResetCalibrationPoints", ResetCalibrationPoints(), "ET_DEF\n"},
      {"ChangeCalibrationPoint", ChangeCalibrationPoint(3, 640, 480), "ET_PNT 3 640 480\n"},
      {"SetAutoAccept", SetCalibrationParameter(CalibrationParameter::kAutoAccept, 1),
       "ET_CPA 2 1\n"},
      {"SetSpeed", SetCalibrationParameter(CalibrationParameter::kSpeed, 0), "ET_CPA 3 0\n"},
      {"QueryAutoAccept", QueryCalibrationParameter(CalibrationParameter::kAutoAccept),
       "ET_CPA 2\n"},
      {"QuerySpeed", QueryCalibrationParameter(CalibrationParameter::kSpeed), "ET_CPA 3\n"},
      {"SaveCalibrationAppendsCal", SaveCalibration("abc"), "ET_SAC abc.cal\n"},
      {"SaveCalibrationKeepsCal", SaveCalibration("a.cal"), "ET_SAC a.cal\n"},
      {"SaveCalibrationShortName", SaveCalibration("cal"), "ET_SAC cal.cal\n"},
      {"SaveCalibrationCalNotAtEnd", SaveCalibration("a.cal.old"), "ET_SAC a.cal.old.cal\n"},
      {"LoadCalibrationAppendsCal", LoadCalibration("abc"), "ET_LOC abc.cal\n"},
      {"LoadCalibrationKeepsCal", LoadCalibration("a.cal"), "ET_LOC a.cal\n"},
      // "%.0f" rounds halves to even and drops the fraction.
      {"ValidationPointRounds", ValidationPoint(512.5, 100.4), "ET_VLX 512 100\n"},
      {"ValidationPointRoundsUp", ValidationPoint(513.5, 99.6), "ET_VLX 514 100\n"},
      {"ValidationPointEmptyGrid", ValidationPoint(-1, -1), "ET_VLX -1 -1\n"},

      // Geometry profiles.
      {"GeometryOperationMode", GeometryOperationMode(), "ET_SRP\n"},
      {"GeometrySelectedStandAlone", GeometrySelectedProfile(kStandAlone),
       "ET_SRP STANDALONE GETSELECTED\n"},
      {"GeometrySelectedMonitorIntegrated", GeometrySelectedProfile(kMonitorIntegrated),
       "ET_SRP MONITOR_INTEGRATED GETSELECTED\n"},
      {"GeometryConfiguration", GeometryConfiguration(kStandAlone, "Lab%20Desk%202"),
       "ET_SRP STANDALONE GET Lab%20Desk%202\n"},
      {"GeometryPoints", GeometryPoints(kStandAlone, "Lab", 5),
       "ET_SRP STANDALONE GETPOINTS Lab PX 5\n"},
      {"GeometrySetPoints", GeometrySetPoints(kStandAlone, "Lab", 2, kTwoPoints),
       "ET_SRP STANDALONE SETPOINTS Lab PX 2 10 20 30 40\n"},
      {"GeometryResetPointsByNumber", GeometryResetPointsByNumber(kMonitorIntegrated, 3, 9),
       "ET_SRP MONITOR_INTEGRATED RESETPOINTS 3 9\n"},
      {"GeometryResetPointsByName", GeometryResetPointsByName(kStandAlone, "Lab", 9),
       "ET_SRP STANDALONE RESETPOINTS Lab 9\n"},
      {"MonitorIntegratedPoints", MonitorIntegratedPoints(3, 5),
       "ET_SRP MONITOR_INTEGRATED GETPOINTS 3 5\n"},
      {"MonitorIntegratedSetPoints", MonitorIntegratedSetPoints(3, 2, kTwoPoints),
       "ET_SRP MONITOR_INTEGRATED SETPOINTS 3 2 10 20 30 40\n"},
      {"StandAlonePoints", StandAlonePoints("Lab", 5), "ET_SRP STANDALONE GETPOINTS Lab 5\n"},
      {"StandAloneSetPoints", StandAloneSetPoints("Lab", 2, kTwoPoints),
       "ET_SRP STANDALONE SETPOINTS Lab 2 10 20 30 40\n"},
      {"GeometryListProfiles", GeometryListProfiles(), "ET_SRP STANDALONE LIST\n"},
      {"GeometrySetEncodedMonitorProfile",
       GeometrySetMonitorProfile("Lab%20Desk%202", {520, 300, 20, 0, 25}),
       "ET_SRP STANDALONE SET Lab%20Desk%202 520 300 20 0 25\n"},
      {"GeometrySetLynOemProfile", GeometrySetMonitorProfile(kLynOemProfile, {1, 2, 3, 4, 5}),
       "ET_SRP STANDALONE SET LYNOEM 1 2 3 4 5\n"},
      {"GeometrySetQuotedStandAloneProfile",
       GeometrySetStandAloneProfile(Quote("Lab Desk 2"), {600, 300, 200, 100, -10, 5}),
       "ET_SRP STANDALONE SET \"Lab Desk 2\" 600 300 200 100 -10 5\n"},
      {"GeometrySetLynStandAloneProfile",
       GeometrySetStandAloneProfile(kLynStandAloneProfile, {1, 2, 3, 4, 5, 6}),
       "ET_SRP STANDALONE SET LYNSTANDALONE 1 2 3 4 5 6\n"},
      {"GeometrySelectQuotedProfile", GeometrySelectProfile(Quote("Lab Desk 2")),
       "ET_SRP STANDALONE SELECT \"Lab Desk 2\"\n"},
      {"GeometrySelectLynOemProfile", GeometrySelectProfile(kLynOemProfile),
       "ET_SRP STANDALONE SELECT LYNOEM\n"},
      {"GeometryDeleteEncodedProfile", GeometryDeleteProfile("Lab%20Desk%202"),
       "ET_SRP STANDALONE DELETE Lab%20Desk%202\n"},
      {"GeometryDeleteLynStandAloneProfile", GeometryDeleteProfile(kLynStandAloneProfile),
       "ET_SRP STANDALONE DELETE LYNSTANDALONE\n"},
      // Raw names go in with their blanks.
      {"GeometrySelectRawProfile", GeometrySelectProfile("Lab Desk 2"),
       "ET_SRP STANDALONE SELECT Lab Desk 2\n"},
      {"GeometryDeleteRawProfile", GeometryDeleteProfile("Lab Desk 2"),
       "ET_SRP STANDALONE DELETE Lab Desk 2\n"},
      {"GeometryDeleteQuotedProfile", GeometryDeleteProfile(Quote("Lab Desk 2")),
       "ET_SRP STANDALONE DELETE \"Lab Desk 2\"\n"},
      {"GeometrySelectEncodedProfile", GeometrySelectProfile("Lab%20Desk%202"),
       "ET_SRP STANDALONE SELECT Lab%20Desk%202\n"},
  };
}

// Holds no state, so rows can't influence one another; the base class supplies GetParam.
class CommandFormats : public testing::TestWithParam<Case> {};

// Compares the datagram SendRawCommand puts on the wire: the text and one line feed.
TEST_P(CommandFormats, GoOutAsExactBytes) {
  const Case& row = GetParam();
  // The whole text is compared, so a stray blank or a missing quote fails too. StartEyeImages, for
  // example, returns ET_SIM 10, which matches once the line feed is added.
  EXPECT_EQ(row.text + "\n", row.expected);
}

// The parts here make up a row's full name, such as
// AllCommands/CommandFormats.GoOutAsExactBytes/SaveNameOnly, which a test filter can pick.
// ValuesIn copies the rows, so the temporary vector may go away afterwards.
INSTANTIATE_TEST_SUITE_P(AllCommands, CommandFormats, testing::ValuesIn(AllCases()),
                         [](const testing::TestParamInfo<Case>& row) {
                           // Without this function rows would be named by index, and a row
                           // inserted in the middle would rename those behind it.
                           return std::string(row.param.name);
                         });

// The table shows a format for each kind from 1 to 7. This takes the neighbours on both sides and
// a negative number; 0 is also the kind that dispatch_test.cpp expects after a device reply
// without a known name.
TEST(CommandFormatsWithoutText, UnknownDeviceKindsHaveNoSampleFormat) {
  for (const int kind : {0, 8, -1}) {
    EXPECT_FALSE(SampleFormat(kind).has_value()) << "device kind " << kind;
  }
}

// Level 3 is worth its place here: 3 is the number that level 1 puts on the wire, so refusing it
// shows that the argument is a level and not the number sent.
TEST(CommandFormatsWithoutText, OnlyTwoPrecisionLevelsExist) {
  for (const int level : {-1, 2, 3}) {
    EXPECT_FALSE(PrecisionLevel(level).has_value()) << "level " << level;
  }
}

// Texts that would end a command line or a quoted field early are flagged, so
// that the functions taking them from callers can refuse them.
TEST(CommandTextSafety, FlagsCharactersThatChangeTheCommand) {
  struct TextCase {
    std::string_view text;
    bool safe;
  };
  // Save puts a description between quotes, so x" "" "OVR would come out as "x" "" "OVR": a
  // description, an empty user and the overwrite flag. A line feed would let ET_QUT start a
  // command line of its own. The row with the zero byte states its length, 3, because a view made
  // from the bare literal would stop at the zero and test just the a.
  const TextCase cases[] = {
      {"exp 1 - trial: 3", true}, {"", true},
      {"a\nET_QUT", false},       {"a\rb", false},
      {"x\" \"\" \"OVR", false},  {std::string_view("a\0b", 3), false},
  };
  for (const TextCase& row : cases) {
    EXPECT_EQ(IsSafeCommandText(row.text), row.safe) << '"' << row.text << '"';
  }
}

}  // namespace
}  // namespace tiravo::commands
