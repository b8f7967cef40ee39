#include "imaging/scene_video_stream.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "TiravoAPI.h"
#include "api/api_guard.h"
#include "gaze/delivery_thread.h"
#include "gaze/dispatch.h"
#include "gaze/latest_record.h"
#include "gaze/payload_handlers.h"
#include "gaze/samples.h"
#include "imaging/announced_picture.h"
#include "imaging/imaging_module.h"
#include "imaging/newest_picture.h"
#include "imaging/scene_video_decoding.h"
#include "imaging/scene_video_header.h"
#include "imaging/scene_video_stream_state.h"
#include "link/command_formats.h"
#include "link/reply_waits.h"
#include "link/system_info.h"
#include "link/transport.h"
#include "log/api_logger.h"
#include "state/library_state.h"

namespace tiravo {
namespace {

SceneVideoStreamState& Buffer() { return Module<ImagingModule>().sceneVideo; }

bool HasSceneVideo(int deviceKind) {
  return deviceKind == device_kind::kOrm || deviceKind == device_kind::kNox;
}

// With the lock held: decodes a frame that is complete and not decoded yet,
// and shows it in the monitor window. True when a new frame exists.
bool DecodeSceneVideo(SceneVideoStreamState& buffer) {
  if (State().switches.sceneVideoStreaming != 1) return false;
  if (!buffer.announced.TakeComplete()) return false;
  const int width = buffer.announced.width();
  const int height = buffer.announced.height();
  const int kind = State().tracker.deviceKind;
  // A NOX unit that lost a fragment would decode to a spoilt picture, and
  // so would the units after it.
  if (kind == device_kind::kNox && !buffer.announced.Whole()) {
    Logger().LogMask(log_mask::kErrors, "DecodeSceneVideo: NOX frame incomplete, not decoded");
    buffer.decoder.FrameLost();
    return false;
  }
  // The gaze point NOX frames are shown with, as the frame is decoded.
  const GazeSampleStruct gaze = kind == device_kind::kNox ? GetDecodedSample() : GazeSampleStruct{};
  const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
  std::vector<std::uint8_t>& target = buffer.picture.DecodingTarget(bytes);
  // The picture may have another size than announced (NOX): its own counts.
  const std::optional<DecodedFrameSize> decoded =
      buffer.decoder.DecodeSceneVideo(kind, {buffer.announced.Bytes(), width, height}, target);
  if (!decoded) return false;
  buffer.picture.Publish(decoded->width, decoded->height);
  const std::span<const std::uint8_t> pixels = buffer.picture.Pixels();
  if (kind == device_kind::kNox) {
    buffer.window.showPicture24(decoded->width, decoded->height, pixels.data(), pixels.size(),
                                gaze);
  } else {
    buffer.window.showPicture(pixels.data(), pixels.size());
  }
  return true;
}

// With the lock held, before a header replaces the frame being assembled.
// Each H.264 unit refers to the one before it, so none may be left out: a
// complete frame that the drawing thread has not decoded yet (it may be
// slow to run on a loaded machine) is decoded now, and one that never
// arrived whole tells the decoder to withhold the pictures that would be
// decoded against it.
void KeepTheChainWhole(SceneVideoStreamState& buffer) {
  const AnnouncedPicture& announced = buffer.announced;
  if (!announced.Expected() || announced.Taken()) return;
  if (announced.Complete() && State().switches.sceneVideoStreaming == 1) {
    if (DecodeSceneVideo(buffer)) buffer.readyEvent.Set();
  } else {
    buffer.decoder.FrameLost();
  }
}

int GetSceneVideo(ImageStruct* image) {
  LibraryState& state = State();
  if (!state.connection.IsConnected()) return RC_NOT_CONNECTED;
  if (!HasSceneVideo(state.tracker.deviceKind)) return RC_WRONG_DEVICE;
  if (!IsVersionHigherOrEqualThan("2.1.0")) return RC_SERVER_VERSION_TOO_OLD;
  if (image == nullptr) return RC_WRONG_PARAMETER;
  SceneVideoStreamState& buffer = Buffer();
  std::lock_guard guard(buffer.lock);
  buffer.picture.FillCaller(*image);
  return RC_SUCCESS;
}

void SetSceneVideoCallback(ImageCallback callback) {
  SceneVideoStreamState& buffer = Buffer();
  std::lock_guard guard(buffer.lock);
  buffer.picture.SetCallback(callback, State().callbacks.sceneVideo, [] {
    State().switches.sceneVideoStreaming = 1;
    RequestSceneVideo(State().tracker.deviceKind);
  });
}

}  // namespace

SceneVideoStreamState::SceneVideoStreamState()
    : announced(PendingPayloads().sceneVideoPacketSize),
      decoder(DecoderLog(Logger(), Logger().categories().sceneVideoDecoder)) {}

void RequestSceneVideo(int deviceKind) {
  if (State().switches.sceneVideoStreaming == 1 && HasSceneVideo(deviceKind)) {
    SendRawCommand(commands::StartSceneVideo());
  }
}

void StopSceneVideo(int deviceKind) {
  if (HasSceneVideo(deviceKind)) SendRawCommand(commands::StopSceneVideo());
}

void HandleSceneVideoHeader(std::string_view text) {
  ApiLogger& logger = Logger();
  logger.LogMask(log_mask::kReceived, "ET_SVF received");
  SceneVideoStreamState& buffer = Buffer();
  buffer.drawEvent.Reset();
  std::string_view reason;
  const std::optional<PictureHeader> header = ReadSceneVideoHeader(text, reason);
  if (!header) logger.LogMask(log_mask::kErrors, "ET_SVF " + std::string(reason));

  std::unique_lock guard(buffer.lock, std::defer_lock);
  if (!LockUnlessSet(guard, State().disconnectEvent)) return;
  if (State().tracker.deviceKind == device_kind::kNox) KeepTheChainWhole(buffer);
  // Lets a monitor window that waits for its size be created.
  if (buffer.announced.Start(header)) buffer.window.setPictureSize(header->width, header->height);
}

void AddSceneVideoFragment(std::span<const unsigned char> fragment) {
  SceneVideoStreamState& buffer = Buffer();
  ApiLogger& logger = Logger();
  {
    std::unique_lock guard(buffer.lock, std::defer_lock);
    if (!LockUnlessSet(guard, State().disconnectEvent)) return;
    // Under the decoder's category, as every debug line of the stream object.
    logger.LogCategoryNumber(logger.categories().sceneVideoDecoder,
                             "DEBUG_SCENE_VIDEO: Start SetPacketBufferFragment Function: ",
                             static_cast<long long>(fragment.size()));
    if (!buffer.announced.Expected()) {
      logger.LogMask(log_mask::kErrors,
                     "error in allocating scene video buffer: m_packetBuffer not allocated");
      return;
    }
    switch (buffer.announced.Add(fragment)) {
      case FragmentAssembly::Result::kDropped:
        logger.LogMaskNumber(log_mask::kErrors,
                             "error in allocating scene video buffer: m_packetBufferSize too "
                             "small: ",
                             static_cast<long long>(buffer.announced.Size()));
        return;
      case FragmentAssembly::Result::kStored:
        return;
      case FragmentAssembly::Result::kComplete:
        break;
    }
  }
  buffer.drawEvent.Set();
}

bool DrawSceneVideo() {
  SceneVideoStreamState& buffer = Buffer();
  bool decoded;
  {
    std::lock_guard guard(buffer.lock);
    decoded = DecodeSceneVideo(buffer);
  }
  if (decoded) buffer.readyEvent.Set();
  return decoded;
}

void SceneVideoDrawingThread() {
  SceneVideoStreamState& buffer = Buffer();
  // Waits for the lock: a frame is signalled once, and the receive thread
  // holds the lock only while it copies a fragment.
  RunDeliveryThread(
      "SceneVideoDrawingThread", buffer.drawEvent, buffer.lock, [] { DrawSceneVideo(); },
      LockTaking::kWait);
}

void SceneVideoCallbackThread() {
  SceneVideoStreamState& buffer = Buffer();
  RunDeliveryThread(
      "SceneVideoCallbackThread", buffer.readyEvent, buffer.lock,
      [&] { buffer.picture.Deliver(State().callbacks.sceneVideo.load()); }, LockTaking::kWait);
}

ImageDrawingWindow& SceneVideoWindow() { return Buffer().window; }

}  // namespace tiravo

using namespace tiravo;

extern "C" {

TR_EXPORT int TR_API tr_GetSceneVideo(ImageStruct* image) {
  return GuardedCall({"tr_GetSceneVideo", RC_WRONG_PARAMETER},
                     [&] { return GetSceneVideo(image); });
}

TR_EXPORT void TR_API tr_SetSceneVideoCallback(ImageCallback callback) {
  GuardedCall({"tr_SetSceneVideoCallback", 0}, [&] { SetSceneVideoCallback(callback); });
}

}  // extern "C"
