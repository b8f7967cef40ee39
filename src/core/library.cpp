// The library object's life: created when the library is loaded, destroyed
// when it is unloaded, and the accessors through which every module reaches
// its state in it (state/module.h). A module's state is a member of the
// library object, never a static of its own.
#include "core/library.h"

#include <new>

#include "core/connection.h"
#include "core/connection_threads.h"
#include "core/wiring.h"
#include "imaging/h264/h264_decoder_ffmpeg.h"
#include "link/transport.h"
#include "platform/displays.h"
#include "platform/thread.h"

namespace tiravo {

namespace {

// The library object's storage. The object is made in place when the
// library is loaded; a member's constructor may reach the members made
// before it (the logger, the shared state) through the accessors.
alignas(Library) unsigned char storage[sizeof(Library)];

}  // namespace

Library& TheLibrary() { return *std::launder(reinterpret_cast<Library*>(storage)); }

ApiLogger& Logger() { return TheLibrary().logger; }
LibraryState& State() { return TheLibrary().state; }
ThreadRegistry& Threads() { return TheLibrary().threads; }

template <>
StimulusResolutionStore& Module<StimulusResolutionStore>() {
  return TheLibrary().stimulusResolution;
}
template <>
UpwardCalls& Module<UpwardCalls>() {
  return TheLibrary().upward;
}
template <>
LinkModule& Module<LinkModule>() {
  return TheLibrary().link;
}
template <>
GazeModule& Module<GazeModule>() {
  return TheLibrary().gaze;
}
template <>
FiltersModule& Module<FiltersModule>() {
  return TheLibrary().filters;
}
template <>
CalibrationModule& Module<CalibrationModule>() {
  return TheLibrary().calibration;
}
template <>
ImagingModule& Module<ImagingModule>() {
  return TheLibrary().imaging;
}
template <>
AoiModule& Module<AoiModule>() {
  return TheLibrary().aoi;
}
template <>
GeometryModule& Module<GeometryModule>() {
  return TheLibrary().geometry;
}
template <>
RecordingModule& Module<RecordingModule>() {
  return TheLibrary().recording;
}
template <>
LocalRecordingModule& Module<LocalRecordingModule>() {
  return TheLibrary().localRecording;
}
template <>
LslModule& Module<LslModule>() {
  return TheLibrary().lsl;
}

template <>
ServerModule& Module<ServerModule>() {
  return TheLibrary().server;
}

Library::Library() {
  StartSocketSubsystem();
  tiravoapi::KeepFfmpegLoaded();
  WireModules(*this);
}

Library::~Library() {
  // The process ends and the system has ended the threads already (Windows):
  // nothing is left to stop, and their locks may never be let go.
  if (platform::ProcessIsEnding()) return;
  DisconnectOnUnload();
  TerminateThreads();
  platform::ReleaseDisplayServer();
}

void RecreateLibrary() {
  TheLibrary().~Library();
  new (storage) Library();
}

namespace {

struct LibraryLifetime {
  LibraryLifetime() { new (storage) Library(); }
  ~LibraryLifetime() { TheLibrary().~Library(); }
};

// Constructed when the library is loaded, destroyed when it is unloaded.
const LibraryLifetime lifetime;

}  // namespace
}  // namespace tiravo
