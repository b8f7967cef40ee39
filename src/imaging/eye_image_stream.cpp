#include "imaging/eye_image_stream.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "TiravoAPI.h"
#include "api/api_guard.h"
#include "gaze/delivery_thread.h"
#include "gaze/dispatch.h"
#include "gaze/latest_record.h"
#include "gaze/payload_handlers.h"
#include "imaging/base64_decoder.h"
#include "imaging/caller_pictures.h"
#include "imaging/eye_image_header.h"
#include "imaging/fragment_assembly.h"
#include "link/command_formats.h"
#include "link/reply_waits.h"
#include "link/system_info.h"
#include "link/transport.h"
#include "log/api_logger.h"
#include "platform/jpeg.h"
#include "state/library_state.h"

namespace tiravo {
namespace {

// Everything of the stream, guarded by `lock` (the eye image lock) but the
// events and the window, which have their own.
struct EyeImageBuffer {
  platform::CriticalSection lock;
  // The picture being assembled, with the size its header announced.
  FragmentAssembly assembly;
  int width = 0;
  int height = 0;
  // The assembled picture is whole and not decoded yet.
  bool complete = false;

  // The newest decoded picture with its own size, and how many have been
  // decoded: the callback thread hands each out once.
  std::vector<std::uint8_t> picture;
  int pictureWidth = 0;
  int pictureHeight = 0;
  std::uint64_t sequence = 0;
  // The decoding target, swapped with `picture` when a decode succeeds.
  std::vector<std::uint8_t> decoding;
  platform::JpegDecoder jpeg;

  // The copy the callback got last; valid until the next delivery.
  std::vector<std::uint8_t> delivered;
  std::uint64_t deliveredSequence = 0;

  // Auto-reset: a picture is complete (wakes the drawing thread); a new
  // picture was decoded (wakes the callback thread).
  platform::Event drawEvent{platform::ResetMode::kAuto};
  platform::Event readyEvent{platform::ResetMode::kAuto};

  ImageDrawingWindow window;
};

EyeImageBuffer& Buffer() {
  static EyeImageBuffer buffer;
  return buffer;
}

const DebugFlag& EyeImageFlag() { return Logger().categories().eyeImage; }

bool HasEyeImages(int deviceKind) {
  return deviceKind != device_kind::kNone && deviceKind != device_kind::kCustom &&
         IsVersionHigherOrEqualThan("2.7.0");
}

bool IsJpegStream() {
  return State().tracker.deviceKind == device_kind::kLynOem && IsVersionHigherOrEqualThan("2.9.15");
}

// Decodes the assembled picture into `decoding`; true when it gave the
// whole width x height picture.
bool DecodeAssembled(EyeImageBuffer& buffer) {
  ApiLogger& logger = Logger();
  const auto pixels =
      static_cast<std::size_t>(buffer.width) * static_cast<std::size_t>(buffer.height);
  buffer.decoding.resize(pixels);
  if (IsJpegStream()) {
    logger.LogCategory(EyeImageFlag(), "Start DrawEyeImage Function for LYNm");
    logger.LogCategory(EyeImageFlag(), "Start DecodeJPEGBuffer Function for LYN-oem");
    if (buffer.jpeg.Decode(buffer.assembly.Bytes(), buffer.width, buffer.height,
                           platform::JpegPixels::kGrey, buffer.decoding)) {
      return true;
    }
    logger.LogMask(log_mask::kErrors, platform::JpegDecodingAvailable()
                                          ? "eye picture dropped: not a JPEG picture of its size"
                                          : "eye picture dropped: no JPEG decoder in this build");
    return false;
  }
  logger.LogCategory(EyeImageFlag(), "Start DrawEyeImage Function");
  logger.LogCategory(EyeImageFlag(), "DEBUG_EYE_IMAGE: Start DrawEyeImage Function");
  const std::size_t decoded = DecodeBase64(buffer.assembly.Bytes(), buffer.decoding);
  if (decoded < pixels) {
    logger.LogMaskNumber(log_mask::kErrors,
                         "eye picture dropped: decoded bytes: ", static_cast<long long>(decoded));
    return false;
  }
  return true;
}

// With the lock held: decodes a picture that is complete and not decoded
// yet, and shows it in the monitor window. True when a new picture exists.
bool DrawEyeImage(EyeImageBuffer& buffer) {
  if (State().switches.eyeImageStreaming != 1) return false;
  Logger().LogMask(log_mask::kSteps, "Start DrawEyeImage Function");
  if (!buffer.complete || buffer.width < 1 || buffer.height < 1) return false;
  buffer.complete = false;
  if (!DecodeAssembled(buffer)) return false;
  buffer.picture.swap(buffer.decoding);
  buffer.pictureWidth = buffer.width;
  buffer.pictureHeight = buffer.height;
  ++buffer.sequence;
  buffer.window.showPicture(buffer.picture.data(), buffer.picture.size());
  return true;
}

// With the lock held: calls the caller's function with a copy of a picture
// it has not had.
void DeliverEyeImage(EyeImageBuffer& buffer) {
  const ImageCallback callback = State().callbacks.eyeImage.load();
  if (callback == nullptr || buffer.sequence == buffer.deliveredSequence) return;
  buffer.deliveredSequence = buffer.sequence;
  buffer.delivered = buffer.picture;
  ImageStruct image;
  image.imageHeight = buffer.pictureHeight;
  image.imageWidth = buffer.pictureWidth;
  image.imageSize = static_cast<int>(buffer.delivered.size());
  image.imageBuffer = buffer.delivered.data();
  callback(image);
}

int GetEyeImage(ImageStruct* image) {
  LibraryState& state = State();
  if (state.connected != 1) return RC_NOT_CONNECTED;
  const int kind = state.tracker.deviceKind;
  if (kind == device_kind::kNone || kind == device_kind::kCustom) return RC_WRONG_DEVICE;
  if (!IsVersionHigherOrEqualThan("1.7.0")) return RC_SERVER_VERSION_TOO_OLD;
  if (image == nullptr) return RC_WRONG_PARAMETER;
  EyeImageBuffer& buffer = Buffer();
  bool decoded;
  {
    std::lock_guard guard(buffer.lock);
    decoded = DrawEyeImage(buffer);
    FillCallerPicture(*image, buffer.pictureWidth, buffer.pictureHeight, buffer.picture);
  }
  if (decoded) buffer.readyEvent.Set();
  return RC_SUCCESS;
}

void SetEyeImageCallback(ImageCallback callback) {
  EyeImageBuffer& buffer = Buffer();
  LibraryState& state = State();
  std::lock_guard guard(buffer.lock);
  if (callback == nullptr) {
    state.callbacks.eyeImage = nullptr;
    return;
  }
  if (state.callbacks.eyeImage.load() != nullptr) return;
  state.switches.eyeImageStreaming = 1;
  RequestEyeImages(state.tracker.deviceKind);
  // The new function starts with the next picture, not with an old one.
  buffer.deliveredSequence = buffer.sequence;
  state.callbacks.eyeImage = callback;
}

}  // namespace

void RequestEyeImages(int deviceKind) {
  if (State().switches.eyeImageStreaming == 1 && HasEyeImages(deviceKind)) {
    SendRawCommand(commands::StartEyeImages());
  }
}

void StopEyeImages(int deviceKind) {
  if (HasEyeImages(deviceKind)) SendRawCommand(commands::StopEyeImages());
}

void HandleEyeImageHeader(std::string_view text) {
  ApiLogger& logger = Logger();
  logger.LogMask(log_mask::kReceived, "ET_IMG received");
  logger.LogCategory(EyeImageFlag(), "ET_IMG received");
  std::string_view reason;
  const bool withSize = IsVersionHigherOrEqualThan("2.7.13");
  const std::optional<EyeImageHeader> header = ReadEyeImageHeader(text, withSize, reason);
  if (!header) logger.LogMask(log_mask::kErrors, reason);

  EyeImageBuffer& buffer = Buffer();
  std::unique_lock guard(buffer.lock, std::defer_lock);
  if (!LockUnlessSet(guard, State().disconnectEvent)) return;
  buffer.complete = false;
  if (!header || !buffer.assembly.Start(header->size)) {
    buffer.assembly.Clear();
    buffer.width = 0;
    buffer.height = 0;
    PendingPayloads().eyeImagePacketSize = 0;
    return;
  }
  buffer.width = header->width;
  buffer.height = header->height;
  PendingPayloads().eyeImagePacketSize = static_cast<int>(header->size);
  // Lets a monitor window that waits for its size be created.
  buffer.window.setPictureSize(header->width, header->height);
}

void AddEyeImageFragment(std::span<const unsigned char> fragment) {
  EyeImageBuffer& buffer = Buffer();
  {
    std::unique_lock guard(buffer.lock, std::defer_lock);
    if (!LockUnlessSet(guard, State().disconnectEvent)) return;
    Logger().LogCategoryNumber(EyeImageFlag(),
                               "DEBUG_EYE_IMAGE: Start SetPacketBufferFragment Function: ",
                               static_cast<long long>(fragment.size()));
    if (buffer.assembly.Add(fragment) != FragmentAssembly::Result::kComplete) return;
    buffer.complete = true;
  }
  buffer.drawEvent.Set();
}

void EyeImageDrawingThread() {
  EyeImageBuffer& buffer = Buffer();
  // The callback thread waits for the lock, so it may be woken while this
  // thread still holds it.
  RunDeliveryThread("EyeImageDrawingThread", buffer.drawEvent, buffer.lock, [&] {
    if (DrawEyeImage(buffer)) buffer.readyEvent.Set();
  });
}

void EyeImageCallbackThread() {
  EyeImageBuffer& buffer = Buffer();
  RunDeliveryThread(
      "EyeImageCallbackThread", buffer.readyEvent, buffer.lock, [&] { DeliverEyeImage(buffer); },
      LockTaking::kWait);
}

platform::CriticalSection& EyeImageLock() { return Buffer().lock; }
ImageDrawingWindow& EyeImageWindow() { return Buffer().window; }

void InstallEyeImageStream() {
  Buffer();
  InstallWordHandler("ET_IMG", TextOnly<HandleEyeImageHeader>);
  InstallFragmentHandler(PayloadKind::kEyeImage, AddEyeImageFragment);
}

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
