/*
 * Builds the JSON texts that stand beside the recording's tables, collecting keys in JsonObject
 * and returning the finished text from FileText. The functions keep no state between calls and
 * touch no file, so writing the result is the caller's job. The lists under Columns come from the
 * arrays in tsv_rows.h, but the keys of the column descriptions are spelled out here. A renamed or
 * added column therefore has to be changed in both places.
 */
#include "local_recording/sidecars.h"

#include <string_view>
#include <vector>

#include "local_recording/json_text.h"
#include "local_recording/tsv_rows.h"

namespace tiravo {
namespace {

constexpr std::string_view kBidsVersion = "1.11.0";
constexpr std::string_view kManufacturer = "Tiravo";
constexpr double kMillimetresPerMetre = 1000.0;

// Keeps the array's order, because in a table without a header line the position in this list is
// all that ties a name to its cell.
template <std::size_t N>
std::vector<std::string> Names(const std::array<std::string_view, N>& columns) {
  return std::vector<std::string>(columns.begin(), columns.end());
}

// Without units the key is left out, so a text column such as message carries no empty unit.
// Callers chain further keys onto the returned object, as with Origin or Levels.
JsonObject Column(std::string_view description, std::string_view units = {}) {
  JsonObject column;
  column.Text("Description", description);
  if (!units.empty()) column.Text("Units", units);
  return column;
}

// The two errors are independent: with an average of 0.5 and no maximum, only
// AverageCalibrationError appears. An absent key means not known, where a 0 would read as a
// perfect result.
void AddValidation(JsonObject& sidecar, const EyeValidationErrors& errors) {
  if (errors.average) sidecar.Number("AverageCalibrationError", *errors.average);
  if (errors.maximal) sidecar.Number("MaximalCalibrationError", *errors.maximal);
}

}  // namespace

// The whole text is built anew on each call, so a rewrite at the end needs the complete facts
// again and not just the outcome.
std::string PhysioSidecar(const RecordingFacts& facts, RecordedEye eye,
                          const RecordingOutcome& outcome) {
  const bool left = eye == RecordedEye::kLeft;
  JsonObject sidecar;
  sidecar.Text("PhysioType", "eyetrack")
      .Number("SamplingFrequency", facts.session.sampleRate)
      .Number("StartTime", 0.0)
      .Texts("Columns", Names(kPhysioColumns))
      .Text("RecordedEye", left ? "left" : "right")
      .Text("SampleCoordinateSystem", "gaze-on-screen")
      .Text("Manufacturer", kManufacturer);
  // An empty model name or serial number drops its key instead of leaving an empty string in the
  // file.
  if (!facts.session.modelName.empty())
    sidecar.Text("ManufacturersModelName", facts.session.modelName);
  if (!facts.session.serialNumber.empty())
    sidecar.Text("DeviceSerialNumber", facts.session.serialNumber);
  sidecar.Text("SoftwareVersions", "tracking server " + facts.session.serverVersion +
                                       ", Tiravo client library " + facts.session.libraryVersion);
  // 9 points give "HV9"; a count of 0 gives no key at all.
  if (facts.calibrationPoints > 0) {
    sidecar.Text("CalibrationType", "HV" + std::to_string(facts.calibrationPoints));
  }
  AddValidation(sidecar, left ? facts.left : facts.right);

  sidecar.Object(
      "timestamp",
      Column("the tracking server's time stamp of the sample, integer microseconds", "us")
          .Text("Origin", "the tracking server's clock"));
  // Yields x_coordinate and y_coordinate, which must equal the names in kPhysioColumns for a
  // reader to match description and column.
  for (const char* axis : {"x", "y"}) {
    const std::string name = std::string(axis) + "_coordinate";
    sidecar.Object(name, Column(std::string("gaze position ") + axis +
                                    " on the calibration area, from its top left corner; n/a "
                                    "when the eye was not found",
                                "pixel")
                             .Text("LongName", std::string("Gaze position (") + axis + ")"));
  }
  // AppendSampleRow writes the diameter without converting it, so only this unit tells a reader
  // whether a cell holds millimetres or camera pixels.
  sidecar.Object(
      "pupil_size",
      facts.pupilInMillimetres
          ? Column("pupil diameter as the tracker measures it; n/a when the eye was not found",
                   "mm")
          : Column("pupil diameter (its width in eye camera pixels) as the tracker measures it; "
                   "n/a when the eye was not found",
                   "pixel"));
  // `axis` is a plain pointer, so it is wrapped in a string_view to compare the characters; == on
  // the pointers would compare addresses.
  for (const char* axis : {"x", "y", "z"}) {
    sidecar.Object(std::string("eye_position_") + axis,
                   Column(std::string("eye position relative to the tracker, ") + axis +
                              (std::string_view(axis) == "z" ? " (its distance)" : "") +
                              "; n/a when the tracker does not give it",
                          "mm"));
  }
  // Zero counts and false flags are written too. A default outcome gives Ended false, so a sidecar
  // that was not rewritten at the end still shows that the recording was not finished.
  JsonObject losses;
  losses.Boolean("Ended", outcome.ended)
      .Boolean("WriteFailed", outcome.writeFailed)
      .Integer("SamplesLost", static_cast<std::int64_t>(outcome.samplesLost))
      .Integer("FixationEventsLost", static_cast<std::int64_t>(outcome.eventsLost))
      .Integer("RemarksLost", static_cast<std::int64_t>(outcome.remarksLost));
  sidecar.Object("LocalRecording", losses);
  return sidecar.FileText();
}

std::string PhysioEventsSidecar() {
  JsonObject levels;
  levels.Text("fixation", "a completed fixation of this eye (onset: its start)")
      .Text("message", "a remark the experiment sent (onset: when it was sent)")
      .Text("aoi_entering", "the gaze entered the area of interest named in aoi")
      .Text("aoi_leaving", "the gaze left the area of interest")
      .Text("aoi_start_fixating", "a fixation in the area of interest began")
      .Text("aoi_stop_fixating", "a fixation in the area of interest ended");
  JsonObject sidecar;
  sidecar.Texts("Columns", Names(kPhysioEventColumns))
      .Text("Description",
            "the tracker's fixations of this eye, and every remark of the recording (the "
            "experiment's and the areas of interest's) in the order they were sent")
      .Text("OnsetSource", "timestamp")
      .Object("onset", Column("on the tracking server's clock, as the timestamp column", "us"))
      .Object("duration", Column("length of the fixation; 0 for a remark", "s"))
      .Object("trial_type", Column("what the row is").Object("Levels", levels))
      .Object("message", Column("the remark's text"))
      .Object(
          "local_time",
          Column("the moment on the experiment computer's steady clock (CLOCK_MONOTONIC)", "us"))
      .Object("fixation_x", Column("horizontal fixation position", "pixel"))
      .Object("fixation_y", Column("vertical fixation position", "pixel"))
      .Object("aoi", Column("the area of interest of an AOI remark"));
  return sidecar.FileText();
}

// There is no Columns list because this table names its columns in its own header line. The screen
// keys are written in every case, with "n/a" where the value is not known.
std::string TaskEventsSidecar(const RecordingFacts& facts) {
  JsonObject screen;
  // The distance alone decides for ScreenDistance and ScreenSize, so width and height must be set
  // whenever it is. A distance of 600 mm becomes 0.6, and a screen of 530 by 300 mm becomes 0.53
  // and 0.3.
  const bool geometry = facts.session.viewingGeometry.distanceMm > 0.0;
  if (geometry) {
    screen.Number("ScreenDistance",
                  facts.session.viewingGeometry.distanceMm / kMillimetresPerMetre);
  } else {
    screen.Text("ScreenDistance", kMissing);
  }
  screen.Texts("ScreenOrigin", {"top", "left"});
  // Only the width is tested; the height is written as it stands beside it.
  if (facts.areaWidth > 0) {
    screen.Numbers("ScreenResolution",
                   {static_cast<double>(facts.areaWidth), static_cast<double>(facts.areaHeight)});
  } else {
    screen.Text("ScreenResolution", kMissing);
  }
  if (geometry) {
    screen.Numbers("ScreenSize", {facts.session.viewingGeometry.widthMm / kMillimetresPerMetre,
                                  facts.session.viewingGeometry.heightMm / kMillimetresPerMetre});
  } else {
    screen.Text("ScreenSize", kMissing);
  }
  JsonObject levels;
  levels.Text("message", "a remark the experiment sent");
  JsonObject sidecar;
  sidecar.Object("StimulusPresentation", screen)
      .Object("onset", Column("seconds from the first sample of the recording, on the tracking "
                              "server's clock",
                              "s"))
      .Object("duration", Column("0: a remark is a moment", "s"))
      .Object("trial_type", Column("what the row is").Object("Levels", levels))
      .Object("message", Column("the remark's text"));
  return sidecar.FileText();
}

// Describes the dataset and not one recording, so the library version is the only fact used.
std::string DatasetDescription(const RecordingFacts& facts) {
  JsonObject library;
  library.Text("Name", "Tiravo client library").Text("Version", facts.session.libraryVersion);
  JsonObject description;
  description.Text("Name", "Tiravo eye-tracking recordings")
      .Text("BIDSVersion", kBidsVersion)
      .Text("DatasetType", "raw")
      .Objects("GeneratedBy", {library});
  return description.FileText();
}

}  // namespace tiravo
