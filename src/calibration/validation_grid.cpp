#include "calibration/validation_grid.h"

#include <mutex>
#include <string>

#include "calibration/calibration_module.h"
#include "calibration/display_information.h"
#include "link/text_fields.h"
#include "log/api_logger.h"
#include "state/library_state.h"

namespace tiravo {
namespace {

constexpr CalibPointStruct kNoPoint{-1, -1, -1};

void LogWindowLine(std::string_view text) {
  ApiLogger& logger = Logger();
  logger.LogCategory(logger.categories().validation, text);
}

void LogWindowValue(std::string_view text, double value) {
  ApiLogger& logger = Logger();
  logger.LogCategoryNumber(logger.categories().validation, text, value);
}

}  // namespace

int ValidationGrid::SetDisplay(int width, int height) {
  if (width < 1 || height < 1) return RC_WRONG_PARAMETER;
  std::lock_guard guard(lock_);
  areaWidth_ = width;
  areaHeight_ = height;
  return RC_SUCCESS;
}

int ValidationGrid::DefineValidationPoints(int columns, int rows, int marginPercent) {
  std::lock_guard guard(lock_);
  const int width = areaWidth_;
  const int height = areaHeight_;
  if (width < 1 || height < 1 || columns < 1 || rows < 1 || marginPercent < 0) return 0;
  // The products are formed as integers (in 64 bits, so that no area
  // overflows them), the rest in floating point.
  const double widthMargin = static_cast<double>(static_cast<long long>(width) * marginPercent);
  const double heightMargin = static_cast<double>(static_cast<long long>(height) * marginPercent);
  // One column or row has no step: no grid.
  if (columns < 2 || rows < 2) return 0;
  const int stepX = TruncateToInt((width - widthMargin * 0.02) / (columns - 1));
  const int stepY = TruncateToInt((height - heightMargin * 0.02) / (rows - 1));
  if (stepX < 1 || stepY < 1) return 0;
  points_.clear();
  results_.clear();
  int number = 0;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      ++number;
      points_.push_back({number,
                         TruncateToInt(widthMargin * 0.01 + column * static_cast<double>(stepX)),
                         TruncateToInt(heightMargin * 0.01 + row * static_cast<double>(stepY))});
    }
  }
  pointCount_ = number;
  return 1;
}

int ValidationGrid::AddValidationPoint(int number, int x, int y) {
  if (number < 0 || x < 0 || y < 0) return RC_WRONG_PARAMETER;
  std::lock_guard guard(lock_);
  points_.push_back({number, x, y});
  return RC_SUCCESS;
}

CalibPointStruct ValidationGrid::FindLocked(int number) const {
  for (const CalibPointStruct& point : points_) {
    if (point.number == number) return point;
  }
  return kNoPoint;
}

CalibPointStruct ValidationGrid::GetValidationPoint(int number) {
  std::lock_guard guard(lock_);
  return FindLocked(number);
}

int ValidationGrid::AddValidationPointResult(const ValidationPointResult& result) {
  {
    std::lock_guard guard(lock_);
    results_.push_back(result);
  }
  LogWindowValue("DEBUG_VALIDATION_WINDOW: ValidationPointResult - dxl: ", result.deviationLeftX);
  LogWindowValue("DEBUG_VALIDATION_WINDOW: ValidationPointResult - dyl: ", result.deviationLeftY);
  LogWindowValue("DEBUG_VALIDATION_WINDOW: ValidationPointResult - dxr: ", result.deviationRightX);
  LogWindowValue("DEBUG_VALIDATION_WINDOW: ValidationPointResult - dyr: ", result.deviationRightY);
  return RC_SUCCESS;
}

CalibPointStruct ValidationGrid::NextValidationPoint() {
  std::unique_lock guard(lock_);
  if (current_ < pointCount_) {
    const int previous = current_;
    ++current_;
    const CalibPointStruct to = FindLocked(current_);
    guard.unlock();
    LogWindowValue("DEBUG_VALIDATION_WINDOW: NextValidationPoint - number: ", previous);
    return to;
  }
  guard.unlock();
  CalculateValidationResult();
  return kNoPoint;
}

int ValidationGrid::CalculateValidationResult() {
  LogWindowLine("DEBUG_VALIDATION_WINDOW: CalculateValidationResult");
  std::lock_guard guard(lock_);
  if (pointCount_ < 1) return 0;
  ValidationMeans sums;
  for (const ValidationPointResult& result : results_) {
    sums.leftX += result.deviationLeftX;
    sums.leftY += result.deviationLeftY;
    sums.rightX += result.deviationRightX;
    sums.rightY += result.deviationRightY;
  }
  means_ = {sums.leftX / pointCount_, sums.leftY / pointCount_, sums.rightX / pointCount_,
            sums.rightY / pointCount_};
  return 1;
}

void ValidationGrid::Restart() {
  std::lock_guard guard(lock_);
  results_.clear();
  current_ = 1;
}

void ValidationGrid::Close() {
  std::lock_guard guard(lock_);
  current_ = -1;
}

CalibPointStruct ValidationGrid::CurrentPoint() {
  std::lock_guard guard(lock_);
  return current_ > 0 ? FindLocked(current_) : kNoPoint;
}

int ValidationGrid::currentNumber() {
  std::lock_guard guard(lock_);
  return current_;
}

int ValidationGrid::pointCount() {
  std::lock_guard guard(lock_);
  return pointCount_;
}

std::vector<CalibPointStruct> ValidationGrid::points() {
  std::lock_guard guard(lock_);
  return points_;
}

std::vector<ValidationPointResult> ValidationGrid::results() {
  std::lock_guard guard(lock_);
  return results_;
}

ValidationMeans ValidationGrid::means() {
  std::lock_guard guard(lock_);
  return means_;
}


ValidationGrid& ValidationWindow() {
  CalibrationModule& module = Module<CalibrationModule>();
  ValidationGrid& grid = module.validationGrid;
  // The default grid on the primary display, built at the first use: the
  // displays are not read while the library loads.
  std::call_once(module.validationGridBuilt, [&grid] {
    const platform::DisplayRect area = DisplayInformation().Snapshot().calibrationArea;
    grid.SetDisplay(area.width, area.height);
    grid.DefineValidationPoints(2, 2, 25);
  });
  return grid;
}

void DefineChosenValidationGrid() {
  const StreamSwitches& switches = State().switches;
  if (switches.customValidation3x3x5 == 1) {
    ValidationWindow().DefineValidationPoints(3, 3, 5);
  } else if (switches.customValidation4x4x2 == 1) {
    ValidationWindow().DefineValidationPoints(4, 4, 2);
  } else {
    ValidationWindow().DefineValidationPoints(2, 2, 25);
  }
}

}  // namespace tiravo
