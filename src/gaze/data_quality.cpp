/*
 * Turns a sliding window of gaze samples into precision, loss and accuracy figures for each eye.
 * NoteSampleForQuality feeds the window, passing the current sample rate and window length with
 * every sample. tr_GetDataQuality reads the window's sums, combines them with the viewing geometry
 * and the last validation's accuracy, and fills the caller's record. Window, length and physical
 * sizes live in GazeModule; the length is atomic and the sizes have their own lock, so the setters
 * can run while samples arrive.
 */
#include "gaze/data_quality.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <numbers>

#include "api/api_guard.h"
#include "api/extension_records.h"
#include "calibration/display_information.h"
#include "calibration/validation.h"
#include "gaze/gaze_module.h"
#include "state/library_state.h"

namespace tiravo {
namespace {

QualityWindow& Window() { return Module<GazeModule>().qualityWindow; }

std::atomic<int>& WindowMilliseconds() { return Module<GazeModule>().qualityWindowMilliseconds; }

ViewingGeometrySetting& GeometrySetting() { return Module<GazeModule>().viewingGeometry; }

// Degrees of visual angle per pixel on one axis, at the centre of the area
// (the figures are small distances, for which the angle grows linearly).
double DegreesPerPixel(double millimetresPerPixel, double distanceMm) {
  // With 0.25 mm per pixel seen from 600 mm this gives about 0.024 degrees.
  return std::atan(millimetresPerPixel / distanceMm) * 180.0 / std::numbers::pi;
}

EyeQualityStruct EyeQualityFrom(const EyeSums& eye, int received, int missing,
                                const ViewingGeometry* geometry, double accuracyX,
                                double accuracyY) {
  EyeQualityStruct out{};
  // -1.0 marks a figure that cannot be computed; each is overwritten below only when its own
  // condition holds.
  out.precisionRms = out.precisionSd = out.precisionRmsDegrees = out.precisionSdDegrees = -1.0;
  out.lossPercent = -1.0;
  out.accuracyX = accuracyX;
  out.accuracyY = accuracyY;
  out.validSamples = eye.valid;
  const double kx =
      geometry ? DegreesPerPixel(geometry->millimetresPerPixelX, geometry->distanceMm) : 0.0;
  const double ky =
      geometry ? DegreesPerPixel(geometry->millimetresPerPixelY, geometry->distanceMm) : 0.0;
  if (eye.steps > 0) {
    const double steps = static_cast<double>(eye.steps);
    // Root mean square of the distance between successive samples: 4 steps with squared sums 12 in
    // x and 4 in y give sqrt(16 / 4) = 2 pixels.
    out.precisionRms = std::sqrt((eye.squaredStepsX + eye.squaredStepsY) / steps);
    if (geometry) {
      // Each axis is scaled before the sums are joined, because pixels may differ in width and
      // height; the joined pixel figure could not be converted afterwards.
      out.precisionRmsDegrees =
          std::sqrt((eye.squaredStepsX * kx * kx + eye.squaredStepsY * ky * ky) / steps);
    }
  }
  if (eye.valid >= 2) {
    const double valid = static_cast<double>(eye.valid);
    // Divides by the number of valid samples, not by one less; a single sample has no spread, so
    // at least two are needed.
    out.precisionSd = std::sqrt((eye.squaredDeviationsX + eye.squaredDeviationsY) / valid);
    if (geometry) {
      out.precisionSdDegrees =
          std::sqrt((eye.squaredDeviationsX * kx * kx + eye.squaredDeviationsY * ky * ky) / valid);
    }
  }
  // Widened to 64 bits so that the sum of two ints cannot overflow. Samples that never came count
  // as due and as lost: 90 received with 8 invalid and 10 missing give 18 of 100, 18 percent.
  const std::int64_t due = std::int64_t{received} + missing;
  if (due > 0) {
    out.lossPercent =
        100.0 * static_cast<double>(std::int64_t{eye.invalid} + missing) / static_cast<double>(due);
  }
  return out;
}

// Nothing when no sizes are set or the calibration area is unusable, which also keeps the
// divisions below from an unusable width or height. The area is read at each call, so a changed
// one counts at once: 500 mm across 2000 pixels is 0.25 mm per pixel.
std::optional<ViewingGeometry> CurrentViewingGeometry() {
  const PhysicalSize size = GeometrySetting().Load();
  if (size.distanceMm <= 0.0) return std::nullopt;
  const platform::DisplayRect area = DisplayInformation().Snapshot().calibrationArea;
  if (!area.IsUsable()) return std::nullopt;
  return ViewingGeometry{size.widthMm / area.width, size.heightMm / area.height, size.distanceMm};
}

// isfinite is needed for infinity, which would pass the comparison alone.
bool Positive(double value) { return std::isfinite(value) && value > 0.0; }

}  // namespace

void NoteSampleForQuality(const GazeSampleStruct& sample) {
  // Relaxed loads are enough, as each number is used by itself and orders no other data.
  Window().Add(sample, State().tracker.sampleRate.load(std::memory_order_relaxed),
               WindowMilliseconds().load(std::memory_order_relaxed));
}

// Empties the window only; its length and the viewing geometry outlive a connection.
void ResetDataQuality() { Window().Reset(); }

DataQualityStruct DataQualityFrom(const QualitySums& sums, int windowMs,
                                  const ViewingGeometry* geometry,
                                  const AccuracyResultStruct& accuracy) {
  DataQualityStruct out{};
  out.windowMilliseconds = windowMs;
  out.samples = sums.received;
  out.missingSamples = sums.missing;
  // Index 0 of the sums is the left eye, 1 the right. Received and missing samples are common to
  // both eyes; only validity is counted per eye.
  out.leftEye = EyeQualityFrom(sums.eyes[0], sums.received, sums.missing, geometry,
                               accuracy.deviationLeftX, accuracy.deviationLeftY);
  out.rightEye = EyeQualityFrom(sums.eyes[1], sums.received, sums.missing, geometry,
                                accuracy.deviationRightX, accuracy.deviationRightY);
  return out;
}

}  // namespace tiravo

using namespace tiravo;

extern "C" TR_EXPORT int TR_API tr_GetDataQuality(DataQualityStruct* quality) {
  return GuardedCall({"tr_GetDataQuality", RC_NO_VALID_DATA}, [&]() -> int {
    if (!State().connection.IsConnected()) return RC_NOT_CONNECTED;
    if (!HasRoomFor(quality)) return RC_WRONG_PARAMETER;
    const QualitySums sums = Window().Sums();
    const std::optional<ViewingGeometry> geometry = CurrentViewingGeometry();
    FillRecord(quality, DataQualityFrom(sums, WindowMilliseconds(), geometry ? &*geometry : nullptr,
                                        AccuracyResult()));
    // The record has been filled in either case, so with RC_NO_VALID_DATA it still holds the
    // window length and the validation's accuracy.
    return sums.received > 0 ? RC_SUCCESS : RC_NO_VALID_DATA;
  });
}

extern "C" TR_EXPORT int TR_API tr_SetDataQualityWindow(int milliseconds) {
  return GuardedCall({"tr_SetDataQualityWindow", RC_WRONG_PARAMETER}, [&]() -> int {
    // Both limits are allowed values. No connection is needed, and the new length reaches the
    // window with the next sample.
    if (milliseconds < kMinimumQualityWindowMs || milliseconds > kMaximumQualityWindowMs) {
      return RC_WRONG_PARAMETER;
    }
    WindowMilliseconds() = milliseconds;
    return RC_SUCCESS;
  });
}

extern "C" TR_EXPORT int TR_API tr_SetViewingGeometry(double screenWidthMm, double screenHeightMm,
                                                      double viewingDistanceMm) {
  return GuardedCall({"tr_SetViewingGeometry", RC_WRONG_PARAMETER}, [&]() -> int {
    // Three zeros withdraw the geometry, after which the degree figures are -1.0 again; a zero
    // beside a non-zero size is refused.
    const bool forget = screenWidthMm == 0.0 && screenHeightMm == 0.0 && viewingDistanceMm == 0.0;
    if (!forget &&
        !(Positive(screenWidthMm) && Positive(screenHeightMm) && Positive(viewingDistanceMm))) {
      return RC_WRONG_PARAMETER;
    }
    ViewingGeometrySetting& setting = GeometrySetting();
    std::lock_guard guard(setting.lock);
    // All three sizes change under one lock, so Load never returns a mix of old and new ones.
    setting.size = {screenWidthMm, screenHeightMm, viewingDistanceMm};
    return RC_SUCCESS;
  });
}
