// The area of interest of the session: a rectangle in the middle of the
// calibration area whose trigger bit the library sets on the trigger port
// while the left eye's gaze is inside, with a remark in the recording at
// each entry and exit. Without port hardware the port is a plain file in
// the data folder, whose byte at the port address is what the port got.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "call_check.h"
#include "scanpath_plot.h"

namespace tiravo::demo {

inline constexpr int kTriggerPortAddress = 0x378;  // LPT1
inline constexpr int kAoiTriggerBit = 0x01;
inline constexpr const char* kAoiName = "centre";

// The device the library writes the trigger byte to: TIRAVO_PORT_DEVICE
// when set, else a plain file "trigger-port" in `folder`, created when
// missing and named in TIRAVO_PORT_DEVICE. Call before the library's first
// port access and before threads read the environment. Nothing (and
// `error` set) when the file cannot be created.
std::optional<std::filesystem::path> ChooseTriggerPort(const std::filesystem::path& folder,
                                                       std::string& error);

// The AOI's rectangle: the middle third of an area `width` x `height`.
ScreenRect AoiRectangle(int width, int height);

// Defines the AOI over that rectangle and the trigger port; false when a
// call failed (reported). The AOI is defined switched off: the run switches
// it on once the stream's start remark has gone out and off before its end
// remark, so that the recording's AOI remarks lie between the two.
bool DefineAoi(int width, int height, const CallCheck& check);
// Takes the AOI into the hit tests, or out of them; false when it failed.
bool EnableAoi(const CallCheck& check);
bool DisableAoi(const CallCheck& check);

// The byte at the port address of a plain-file port; nothing for another
// kind of device or an unreadable file.
std::optional<int> ReadPortFileByte(const std::filesystem::path& device);

}  // namespace tiravo::demo
