// The eye image stream: the camera picture of the eyes, asked for with
// "ET_SIM 10" and stopped with "ET_EIM". Before every picture the server
// sends an "ET_IMG" header with its size, then the encoded picture in
// fragments (fragment_assembly.h): Base64 text of the grey pixels, or a
// JPEG picture from LYN OEM trackers with server 2.9.15 or newer. The
// receive thread only assembles; the drawing thread (or a polling caller)
// decodes; the callback thread hands each new picture to the caller's
// function; the eye image monitor window shows it.
//
// A picture is handed out only when it decoded to width x height grey bytes
// (rows top to bottom, no padding); anything shorter is dropped and the
// previous picture stays.
#pragma once

#include <span>
#include <string_view>

#include "imaging/image_drawing_window.h"
#include "platform/sync.h"

namespace tiravo {

// "ET_SIM 10" when the eye-image switch is on, the device kind is neither 0
// nor 7 nor NOX (whose payloads are all scene video) and the server is 2.7.0
// or newer; nothing otherwise.
void RequestEyeImages(int deviceKind);
// "ET_EIM" for device kinds other than 0 and 7 from server 2.7.0 on.
void StopEyeImages(int deviceKind);

// Receive thread: the "ET_IMG" header and a fragment of the picture.
void HandleEyeImageHeader(std::string_view text);
void AddEyeImageFragment(std::span<const unsigned char> fragment);

// Thread procedures, started by every successful connect.
void EyeImageDrawingThread();
void EyeImageCallbackThread();

// The stream's lock and its monitor window, for the eye image monitor.
platform::CriticalSection& EyeImageLock();
ImageDrawingWindow& EyeImageWindow();

}  // namespace tiravo
