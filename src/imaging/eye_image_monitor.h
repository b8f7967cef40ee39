// The "Eye Image Monitor": a captioned window that shows the eye image
// stream's pictures in grey, opened by tr_ShowEyeImageMonitor. It appears
// once the first picture header has told its size.
#pragma once

namespace tiravo {

// Closes the window (at disconnect); its thread then ends.
void CloseEyeImageMonitor();

}  // namespace tiravo
