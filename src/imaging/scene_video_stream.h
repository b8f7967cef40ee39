// The scene video stream of head-mounted trackers: what ORM trackers and
// NOX glasses film, asked for with "ET_SSV" and stopped with "ET_ESV".
// Before every frame the server sends an "ET_SVF" header with the frame's
// size, then the encoded frame in fragments (fragment_assembly.h): one JPEG
// picture from ORM trackers, one H.264 access unit from NOX glasses. The
// receive thread only assembles; the drawing thread decodes
// (scene_video_decoding.h) and shows the frame in the scene monitor window
// (NOX frames with a blue disc at the newest gaze point); the callback
// thread hands each new frame to the caller's function.
//
// A frame is handed out only when it decoded to the announced width x
// height (24-bit pixels, blue, green, red, rows top to bottom, no padding);
// a frame that does not decode is dropped and the previous one stays.
#pragma once

#include <span>
#include <string_view>

#include "imaging/image_drawing_window.h"
#include "platform/sync.h"

namespace tiravo {

// "ET_SSV" for ORM and NOX trackers when the scene video switch is on;
// nothing otherwise.
void RequestSceneVideo(int deviceKind);
// "ET_ESV" for ORM and NOX trackers.
void StopSceneVideo(int deviceKind);

// Receive thread: the "ET_SVF" header and a fragment of the frame.
void HandleSceneVideoHeader(std::string_view text);
void AddSceneVideoFragment(std::span<const unsigned char> fragment);

// The drawing thread's work once, on the calling thread: decodes a frame
// that is complete and not decoded yet and shows it. True when a new frame
// exists (the callback thread is then woken).
bool DrawSceneVideo();

// Thread procedures, started by every successful connect.
void SceneVideoDrawingThread();
void SceneVideoCallbackThread();

// The stream's monitor window, for the scene video monitor.
ImageDrawingWindow& SceneVideoWindow();

}  // namespace tiravo
