// The local recording: tr_StartLocalRecording opens the files and the tap
// of the local recording (gaze/record_taps.h) and starts the writer
// thread, which polls the tap every 100 ms (the receive thread only pushes)
// and writes once a second. A stop, a disconnect or a lost connection ends
// it the same way: the tap is closed, everything still in it is written,
// the sidecars get the final counts and the files are closed. A failed
// write ends the writing at once (logged under mask 1, reported by the
// status); the connection and the server's recording are not touched.
#pragma once

namespace tiravo {

// The writer thread's body.
void LocalRecordingWriter();

}  // namespace tiravo
