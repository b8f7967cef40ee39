// The "Scene Image Monitor": a captioned window that shows the scene video
// of ORM and NOX trackers (NOX frames with a blue disc at the newest gaze
// point), opened by tr_ShowSceneVideoMonitor. It appears once the first
// frame header has told its size.
#pragma once

namespace tiravo {

// Closes the window (at disconnect); its thread then ends.
void CloseSceneVideoMonitor();

}  // namespace tiravo
