// The pictures of a session, saved as PNG files into the data folder, each
// path printed: the tracking monitor, the eye picture, the scene frame and
// the accuracy picture. Every file of one run shares the run's stem.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "call_check.h"
#include "drawing/pixel_buffer.h"

namespace tiravo::demo {

struct PictureFolder {
  std::filesystem::path folder;
  std::string stem;  // "tiravo-demo-20261224-090000"

  // "<folder>/<stem>-<name>.png"
  std::filesystem::path File(std::string_view name) const;
};

// Writes `picture` as "<stem>-<name>.png" and prints "<what>: <path> (W x H
// pixels)"; false (and a message) when the file could not be written.
bool SavePicture(const PixelBuffer& picture, const PictureFolder& folder, std::string_view name,
                 std::string_view what);

// LYN and LYN OEM trackers: shows the tracking monitor when `show`, and
// saves its picture once a sample has drawn it. Other trackers have none:
// that is said, and is no failure.
bool SaveTrackingMonitor(bool show, const PictureFolder& folder, const CallCheck& check);

// The eye camera's picture (8-bit grey), shown in the library's window
// when `show`; trackers without one say so, which is no failure.
bool SaveEyePicture(int deviceKind, bool show, const PictureFolder& folder, const CallCheck& check);

// A frame of the scene camera of ORM and NOX trackers (device kinds 5, 6),
// shown in the library's window when `show`; other trackers have none,
// which is said and no failure.
bool SaveSceneFrame(int deviceKind, bool show, const PictureFolder& folder, const CallCheck& check);

// The accuracy picture of the last validation; `width` and `height` are
// set to the calibration area it covers.
bool SaveAccuracyPicture(const PictureFolder& folder, const CallCheck& check, int& width,
                         int& height);

}  // namespace tiravo::demo
