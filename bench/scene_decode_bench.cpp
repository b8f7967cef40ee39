// Scene video decoding per frame, the library against bare library calls, on
// the simulator's scene camera streams:
//   - H.264 (1280 x 960, one access unit a frame): the library's decoder
//     (parser, FFmpeg, libswscale to blue-green-red) against a bare
//     libavcodec + libswscale loop, with one thread and with slice threads;
//     and the frames of delay between a unit and its picture (found by
//     matching each picture against the sources of the frames before it);
//   - JPEG (ORM, 640 x 480): the library's decode to blue-green-red against
//     a bare TurboJPEG call with a kept handle.
// Each pass decodes the whole stream; passes of the library and the
// baseline alternate so that a busy machine slows both alike.
//
// Run by hand: build-dir/bench/scene_decode_bench [frames] [passes]
extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}
#include <turbojpeg.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "imaging/h264/parameter_set_block.h"
#include "imaging/scene_video_decoding.h"
#include "link/system_info.h"
#include "tiravo/sim/scene_camera.h"

namespace {

using Clock = std::chrono::steady_clock;
using tiravo::sim::SceneFrame;

std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

double Microseconds(Clock::duration duration) {
  return std::chrono::duration<double, std::micro>(duration).count();
}

struct Figures {
  std::vector<double> perFrame;  // microseconds, every frame of every pass
  void add(double us) { perFrame.push_back(us); }
  double quantile(double q) {
    if (perFrame.empty()) return 0.0;
    std::sort(perFrame.begin(), perFrame.end());
    return perFrame[static_cast<std::size_t>(q * static_cast<double>(perFrame.size() - 1))];
  }
};

// One pass of the library's H.264 decoder over the stream.
void LibraryH264Pass(const std::vector<SceneFrame>& frames, int threads, Figures& figures,
                     std::vector<std::vector<std::uint8_t>>* pictures) {
  tiravo::SceneVideoDecoder decoder(threads);
  std::vector<std::uint8_t> image(1280 * 960 * 3);
  for (const auto& frame : frames) {
    const auto start = Clock::now();
    const bool decoded =
        decoder
            .DecodeSceneVideo(tiravo::device_kind::kNox,
                              {Bytes(frame.encoded), frame.width, frame.height}, image)
            .has_value();
    figures.add(Microseconds(Clock::now() - start));
    if (pictures != nullptr) pictures->push_back(decoded ? image : std::vector<std::uint8_t>{});
  }
}

// The same with libavcodec and libswscale called directly.
void BareH264Pass(const std::vector<SceneFrame>& frames, int threads, Figures& figures) {
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
  AVCodecContext* context = avcodec_alloc_context3(codec);
  context->thread_type = FF_THREAD_SLICE;
  context->thread_count = threads;
  avcodec_open2(context, codec, nullptr);
  AVFrame* decoded = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  SwsContext* scaling = nullptr;
  std::vector<std::uint8_t> image(1280 * 960 * 3);
  std::vector<std::uint8_t> input;
  bool first = true;
  for (const auto& frame : frames) {
    const auto start = Clock::now();
    const std::size_t prefix = first ? tiravoapi::kParameterSetLength : 0;
    input.resize(prefix + frame.encoded.size() + AV_INPUT_BUFFER_PADDING_SIZE);
    if (first)
      std::copy(tiravoapi::parameterSetBlock.begin(), tiravoapi::parameterSetBlock.end(),
                input.begin());
    std::copy(frame.encoded.begin(), frame.encoded.end(),
              input.begin() + static_cast<std::ptrdiff_t>(prefix));
    std::fill(input.end() - AV_INPUT_BUFFER_PADDING_SIZE, input.end(), std::uint8_t{0});
    first = false;
    packet->data = input.data();
    packet->size = static_cast<int>(prefix + frame.encoded.size());
    if (avcodec_send_packet(context, packet) >= 0 && avcodec_receive_frame(context, decoded) >= 0) {
      scaling = sws_getCachedContext(
          scaling, decoded->width, decoded->height, static_cast<AVPixelFormat>(decoded->format),
          decoded->width, decoded->height, AV_PIX_FMT_BGR24, SWS_POINT, nullptr, nullptr, nullptr);
      std::uint8_t* planes[4] = {image.data()};
      int strides[4] = {decoded->width * 3};
      sws_scale(scaling, decoded->data, decoded->linesize, 0, decoded->height, planes, strides);
    }
    figures.add(Microseconds(Clock::now() - start));
  }
  sws_freeContext(scaling);
  av_packet_free(&packet);
  av_frame_free(&decoded);
  avcodec_free_context(&context);
}

double SquaredError(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  double sum = 0.0;
  for (std::size_t i = 0; i < a.size(); i += 7) {  // a sample of the bytes is enough
    const double d = static_cast<double>(a[i]) - b[i];
    sum += d * d;
  }
  return sum;
}

// Frames of delay of each picture: how many frames back its best matching
// source lies. Returns the largest; counts units without a picture.
int LargestDelay(const std::vector<SceneFrame>& frames,
                 const std::vector<std::vector<std::uint8_t>>& pictures, int& missing) {
  int largest = 0;
  missing = 0;
  for (std::size_t n = 0; n < pictures.size(); ++n) {
    if (pictures[n].empty()) {
      ++missing;
      continue;
    }
    std::size_t best = n;
    for (std::size_t back = 0; back <= std::min<std::size_t>(n, 8); ++back) {
      if (SquaredError(pictures[n], frames[n - back].source) <
          SquaredError(pictures[n], frames[best].source)) {
        best = n - back;
      }
    }
    largest = std::max(largest, static_cast<int>(n - best));
  }
  return largest;
}

void JpegPasses(const std::vector<SceneFrame>& frames, int passes) {
  Figures library, bare;
  std::vector<std::uint8_t> image(frames[0].width * frames[0].height * 3);
  tjhandle handle = tjInitDecompress();
  tiravo::SceneVideoDecoder decoder;
  for (int pass = 0; pass < passes; ++pass) {
    for (const auto& frame : frames) {
      auto start = Clock::now();
      decoder.DecodeJPEGBuffer({Bytes(frame.encoded), frame.width, frame.height}, image);
      library.add(Microseconds(Clock::now() - start));
      start = Clock::now();
      tjDecompress2(handle, reinterpret_cast<const unsigned char*>(frame.encoded.data()),
                    static_cast<unsigned long>(frame.encoded.size()), image.data(), frame.width,
                    frame.width * 3, frame.height, TJPF_BGR, 0);
      bare.add(Microseconds(Clock::now() - start));
    }
  }
  tjDestroy(handle);
  const double l50 = library.quantile(0.5), b50 = bare.quantile(0.5);
  std::printf(
      "JPEG %dx%d        library p50 %7.0f p99 %7.0f | bare TurboJPEG p50 %7.0f p99 %7.0f | ratio "
      "p50 %.3f\n",
      frames[0].width, frames[0].height, l50, library.quantile(0.99), b50, bare.quantile(0.99),
      l50 / b50);
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::max(2, std::atoi(argv[1])) : 100;
  const int passes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

  auto nox = tiravo::sim::SceneCameraSettings::nox();
  nox.parameterSetsOnKeyFrames = false;
  tiravo::sim::SceneCamera noxCamera(nox);
  std::vector<SceneFrame> h264;
  std::size_t bytes = 0;
  for (int i = 0; i < count; ++i) {
    h264.push_back(noxCamera.nextFrame());
    bytes += h264.back().encoded.size();
  }
  tiravo::sim::SceneCamera ormCamera(tiravo::sim::SceneCameraSettings::orm());
  std::vector<SceneFrame> jpeg;
  for (int i = 0; i < count; ++i) jpeg.push_back(ormCamera.nextFrame());

  std::printf("%d frames a stream, %d passes; microseconds per frame\n", count, passes);
  std::printf("H.264 1280x960: %zu bytes a unit on average, IDR every %d frames\n",
              bytes / static_cast<std::size_t>(count), nox.keyFrameInterval);
  for (const int threads : {1, 0}) {
    Figures library, bare;
    for (int pass = 0; pass < passes; ++pass) {
      LibraryH264Pass(h264, threads, library, nullptr);
      BareH264Pass(h264, threads, bare);
    }
    const double l50 = library.quantile(0.5), b50 = bare.quantile(0.5);
    std::printf(
        "H.264 %-12s library p50 %7.0f p99 %7.0f | bare libavcodec p50 %7.0f p99 %7.0f | ratio p50 "
        "%.3f\n",
        threads == 1 ? "one thread" : "slice thr.", l50, library.quantile(0.99), b50,
        bare.quantile(0.99), l50 / b50);
  }
  std::vector<std::vector<std::uint8_t>> pictures;
  Figures unused;
  LibraryH264Pass(h264, 1, unused, &pictures);
  int missing = 0;
  const int delay = LargestDelay(h264, pictures, missing);
  std::printf(
      "H.264 delay: largest %d frames between a unit and its picture; %d units without a picture\n",
      delay, missing);
  JpegPasses(jpeg, passes);
  return 0;
}
