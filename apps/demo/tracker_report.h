// What the demo prints about the connected tracker and where its data went.
#pragma once

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

#include "TiravoAPI.h"

namespace tiravo::demo {

// "LYN", "MRI/MEG", ... for TrackerInfoStruct::deviceKind.
std::string DeviceKindName(int deviceKind);

// The tracker block: device, sample rate, server and library versions and
// the serial number (asked from the server; its absence is reported, not fatal).
void PrintSystemInformation(std::FILE* output, const TrackerInfoStruct& info);

// "tiravo-demo-20250131-101500.trd" for the local time `when`; with a
// folder, a "-2", "-3", ... suffix keeps it from naming a file already there.
std::string DataFileName(std::time_t when, const std::filesystem::path* folder);

// The user name recorded with the data: $USER when it is a plain name (the
// server's command quotes it), else empty.
std::string RecordingUser();

}  // namespace tiravo::demo
