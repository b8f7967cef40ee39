/*
 * Takes eye pictures from network fragments to the caller. The receive thread announces and fills
 * a picture under the stream's lock and sets drawEvent once it is complete; the drawing thread
 * decodes and publishes it and sets readyEvent, on which the callback thread delivers it. A
 * polling caller goes through the same decoding step, so whichever comes first takes the picture.
 * A header has to come before its fragments, which are dropped otherwise.
 */
#include "imaging/eye_image_stream.h"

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
#include "imaging/announced_picture.h"
#include "imaging/base64_decoder.h"
#include "imaging/eye_image_header.h"
#include "imaging/eye_image_stream_state.h"
#include "imaging/imaging_module.h"
#include "imaging/newest_picture.h"
#include "link/command_formats.h"
#include "link/reply_waits.h"
#include "link/system_info.h"
#include "link/transport.h"
#include "log/api_logger.h"
#include "platform/jpeg.h"
#include "state/library_state.h"

namespace tiravo {
namespace {

EyeImageStreamState& Buffer() { return Module<ImagingModule>().eyeImages; }

const DebugFlag& EyeImageFlag() { return Logger().categories().eyeImage; }

bool HasEyeImages(int deviceKind) {
  return deviceKind != device_kind::kNone && deviceKind != device_kind::kCustom &&
         IsVersionHigherOrEqualThan("2.7.0");
}

bool IsJpegStream() {
  return State().tracker.deviceKind == device_kind::kLynOem && IsVersionHigherOrEqualThan("2.9.15");
}

// Decodes the assembled picture into the decoding target; true when it
// gave the whole width x height picture.
bool DecodeAssembled(EyeImageStreamState& buffer) {
  ApiLogger& logger = Logger();
  const int width = buffer.announced.width();
  const int height = buffer.announced.height();
  const auto pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  // Decoding has a target of its own, so a picture that fails leaves the published one as it was.
  std::vector<std::uint8_t>& decoding = buffer.picture.DecodingTarget(pixels);
  if (IsJpegStream()) {
    logger.LogCategory(EyeImageFlag(), "Start DrawEyeImage Function for LYNm");
    logger.LogCategory(EyeImageFlag(), "Start DecodeJPEGBuffer Function for LYN-oem");
    if (buffer.jpeg.Decode(buffer.announced.Bytes(), width, height, platform::JpegPixels::kGrey,
                           decoding)) {
      return true;
    }
    logger.LogMask(log_mask::kErrors, platform::JpegDecodingAvailable()
                                          ? "eye picture dropped: not a JPEG picture of its size"
                                          : "eye picture dropped: no JPEG decoder in this build");
    return false;
  }
  logger.LogCategory(EyeImageFlag(), "Start DrawEyeImage Function");
  logger.LogCategory(EyeImageFlag(), "DEBUG_EYE_IMAGE: Start DrawEyeImage Function");
  const std::size_t decoded = DecodeBase64(buffer.announced.Bytes(), decoding);
  // A lost fragment shows here. For 320 x 240 the text is 105094 bytes, sent as 50000, 50000 and
  // 5094; without the second, the last lands at offset 50000 and completes the picture. The zeros
  // behind it are skipped as characters outside the alphabet, and 55094 characters give at most
  // 41320 bytes, short of the 76800 needed.
  if (decoded < pixels) {
    logger.LogMaskNumber(log_mask::kErrors,
                         "eye picture dropped: decoded bytes: ", static_cast<long long>(decoded));
    return false;
  }
  return true;
}

// With the lock held: decodes a picture that is complete and not decoded
// yet, and shows it in the monitor window. True when a new picture exists.
bool DrawEyeImage(EyeImageStreamState& buffer) {
  // The switch is tested before the picture is taken, so a complete one stays untaken while
  // streaming is off.
  if (State().switches.eyeImageStreaming != 1) return false;
  Logger().LogMask(log_mask::kSteps, "Start DrawEyeImage Function");
  // True once per picture: a second thread that gets the lock later decodes nothing, and a picture
  // that fails to decode is not tried again.
  if (!buffer.announced.TakeComplete()) return false;
  if (!DecodeAssembled(buffer)) return false;
  buffer.picture.Publish(buffer.announced.width(), buffer.announced.height());
  const std::span<const std::uint8_t> pixels = buffer.picture.Pixels();
  buffer.window.showPicture(pixels.data(), pixels.size());
  return true;
}

int GetEyeImage(ImageStruct* image) {
  LibraryState& state = State();
  if (!state.connection.IsConnected()) return RC_NOT_CONNECTED;
  const int kind = state.tracker.deviceKind;
  if (kind == device_kind::kNone || kind == device_kind::kCustom) return RC_WRONG_DEVICE;
  if (!IsVersionHigherOrEqualThan("1.7.0")) return RC_SERVER_VERSION_TOO_OLD;
  if (image == nullptr) return RC_WRONG_PARAMETER;
  EyeImageStreamState& buffer = Buffer();
  bool decoded;
  {
    std::lock_guard guard(buffer.lock);
    decoded = DrawEyeImage(buffer);
    // Runs whether or not a new picture was decoded, so a poll between pictures still gets the
    // newest one.
    buffer.picture.FillCaller(*image);
  }
  // This poll may have taken the picture before the drawing thread could, which then has nothing
  // to announce; without the event the callback would miss it. It is set after the lock is
  // released, so the woken thread need not wait for this one.
  if (decoded) buffer.readyEvent.Set();
  return RC_SUCCESS;
}

void SetEyeImageCallback(ImageCallback callback) {
  EyeImageStreamState& buffer = Buffer();
  std::lock_guard guard(buffer.lock);
  buffer.picture.SetCallback(callback, State().callbacks.eyeImage, [] {
    // The switch comes first: RequestEyeImages sends nothing while it is not 1.
    State().switches.eyeImageStreaming = 1;
    RequestEyeImages(State().tracker.deviceKind);
  });
}

}  // namespace

EyeImageStreamState::EyeImageStreamState() : announced(PendingPayloads().eyeImagePacketSize) {}

void RequestEyeImages(int deviceKind) {
  // Every payload of NOX glasses is taken as scene video: eye pictures asked
  // of them could never be put together and would break up the scene frames.
  if (deviceKind == device_kind::kNox) return;
  if (State().switches.eyeImageStreaming == 1 && HasEyeImages(deviceKind)) {
    SendRawCommand(commands::StartEyeImages());
  }
}

// Does not look at the switch, so the stop command still goes out after streaming was turned off.
void StopEyeImages(int deviceKind) {
  if (HasEyeImages(deviceKind)) SendRawCommand(commands::StopEyeImages());
}

void HandleEyeImageHeader(std::string_view text) {
  ApiLogger& logger = Logger();
  logger.LogMask(log_mask::kReceived, "ET_IMG received");
  logger.LogCategory(EyeImageFlag(), "ET_IMG received");
  std::string_view reason;
  const bool withSize = IsVersionHigherOrEqualThan("2.7.13");
  const std::optional<PictureHeader> header = ReadEyeImageHeader(text, withSize, reason);
  // A refused header is still passed to Start below, which discards the partly assembled picture;
  // fragments that follow are then dropped rather than added to the old one.
  if (!header) logger.LogMask(log_mask::kErrors, "ET_IMG " + std::string(reason));

  EyeImageStreamState& buffer = Buffer();
  std::unique_lock guard(buffer.lock, std::defer_lock);
  // Gives up on the lock once the disconnect event is set, leaving the picture state untouched.
  if (!LockUnlessSet(guard, State().disconnectEvent)) return;
  // Lets a monitor window that waits for its size be created.
  if (buffer.announced.Start(header)) buffer.window.setPictureSize(header->width, header->height);
}

void AddEyeImageFragment(std::span<const unsigned char> fragment) {
  EyeImageStreamState& buffer = Buffer();
  {
    std::unique_lock guard(buffer.lock, std::defer_lock);
    if (!LockUnlessSet(guard, State().disconnectEvent)) return;
    Logger().LogCategoryNumber(EyeImageFlag(),
                               "DEBUG_EYE_IMAGE: Start SetPacketBufferFragment Function: ",
                               static_cast<long long>(fragment.size()));
    if (buffer.announced.Add(fragment) != FragmentAssembly::Result::kComplete) return;
  }
  buffer.drawEvent.Set();
}

void EyeImageDrawingThread() {
  EyeImageStreamState& buffer = Buffer();
  // The callback thread waits for the lock, so it may be woken while this
  // thread still holds it.
  RunDeliveryThread("EyeImageDrawingThread", buffer.drawEvent, buffer.lock, [&] {
    if (DrawEyeImage(buffer)) buffer.readyEvent.Set();
  });
}

void EyeImageCallbackThread() {
  EyeImageStreamState& buffer = Buffer();
  // Waits for the lock because the event resets itself: a wake given up on a busy lock would leave
  // the picture undelivered. The callback is loaded at every wake, so a changed one applies from
  // the next delivery.
  RunDeliveryThread(
      "EyeImageCallbackThread", buffer.readyEvent, buffer.lock,
      [&] { buffer.picture.Deliver(State().callbacks.eyeImage.load()); }, LockTaking::kWait);
}

platform::CriticalSection& EyeImageLock() { return Buffer().lock; }
ImageDrawingWindow& EyeImageWindow() { return Buffer().window; }

}  // namespace tiravo

using namespace tiravo;

extern "C" {

TR_EXPORT int TR_API tr_GetEyeImage(ImageStruct* image) {
  return GuardedCall({"tr_GetEyeImage", RC_WRONG_PARAMETER}, [&] { return GetEyeImage(image); });
}

TR_EXPORT void TR_API tr_SetEyeImageCallback(ImageCallback callback) {
  GuardedCall({"tr_SetEyeImageCallback", 0}, [&] { SetEyeImageCallback(callback); });
}

}  // extern "C"
