// The validation grid: the points a validation walks in order (numbered
// from 1 in row order, pixels of the calibration area), the results the
// server reported for them, the point now due, and the mean deviations.
// Built when the library is loaded, at every calibration set-up and at the
// start of every shown validation, on the calibration area it was last
// given. Every operation takes the grid's own lock.
#pragma once

#include <vector>

#include "TiravoAPI.h"
#include "platform/sync.h"

namespace tiravo {

// What the server reported for one point; -1.0 where it reported nothing.
struct ValidationPointResult {
  int number = 0;
  double gazeLeftX = -1.0;
  double gazeLeftY = -1.0;
  double gazeRightX = -1.0;
  double gazeRightY = -1.0;
  double deviationLeftX = -1.0;
  double deviationLeftY = -1.0;
  double deviationRightX = -1.0;
  double deviationRightY = -1.0;
};

// Mean deviations per eye and axis; 0.0 until the first calculation.
struct ValidationMeans {
  double leftX = 0.0;
  double leftY = 0.0;
  double rightX = 0.0;
  double rightY = 0.0;
};

class ValidationGrid {
 public:
  // Keeps the calibration area for the next grid: RC_WRONG_PARAMETER (and
  // no change) when its width or height is below 1.
  int SetDisplay(int width, int height);

  // Builds a grid of columns x rows points spanning marginPercent to
  // 100 - marginPercent per cent of the area on each axis, and empties the
  // results. 0 (and no change) when the area, the steps or the counts are
  // below 1 or the margin is negative; else 1.
  int DefineValidationPoints(int columns, int rows, int marginPercent);
  // RC_WRONG_PARAMETER when any value is negative.
  int AddValidationPoint(int number, int x, int y);
  // The first point with that number, or (-1, -1, -1).
  CalibPointStruct GetValidationPoint(int number);
  int AddValidationPointResult(const ValidationPointResult& result);
  // Moves on to the next point and returns it; when none is left, computes
  // the means and returns (-1, -1, -1).
  CalibPointStruct NextValidationPoint();
  // Means over the results, divided by the number of defined points (a
  // point without an answer counts as 0). 0 when no point is defined.
  int CalculateValidationResult();

  // A new validation: no results, point 1 due.
  void Restart();
  // The validation is over: no point due any more.
  void Close();
  // The point due now, or (-1, -1, -1).
  CalibPointStruct CurrentPoint();
  int currentNumber();
  int pointCount();
  std::vector<CalibPointStruct> points();
  std::vector<ValidationPointResult> results();
  ValidationMeans means();

 private:
  CalibPointStruct FindLocked(int number) const;

  platform::CriticalSection lock_;
  int areaWidth_ = 0;
  int areaHeight_ = 0;
  std::vector<CalibPointStruct> points_;
  std::vector<ValidationPointResult> results_;
  int pointCount_ = 0;
  int current_ = 1;
  ValidationMeans means_;
};

// The grid of the validation window: 2 x 2 points with margin 25 on the
// primary display's area until a set-up builds another.
ValidationGrid& ValidationWindow();

// Builds the grid that the custom validation switches choose: 3 x 3 points
// with margin 5 when "3x3x5" is on, else 4 x 4 with margin 2 when "4x4x2"
// is on, else 2 x 2 with margin 25.
void DefineChosenValidationGrid();

}  // namespace tiravo
