// Scene video from the send of a frame's last fragment to the scene video
// callback (p50, p99), for ORM trackers (one JPEG datagram, 640 x 480) and
// NOX glasses (H.264 at 1280 x 960; key frames in four fragments, the
// others in one), with the library connected to an in-process simulator
// and the camera's frames sent from the benchmark's own socket.
//
// Beside it, frame by frame in turn, a bare receiver gets the same
// datagrams on a socket of its own: one thread that receives them, puts
// the frame together and decodes it with libavcodec + libswscale (NOX) or
// TurboJPEG (ORM) to blue-green-red, at the same pace as the library, so
// that the decode's cost after a pause (cold caches, a core woken from
// idle) is in the baseline too. It prints both and the ratio of the p50s.
// Run by hand (not a test):
//   build/default/bench/scene_callback_bench [frames]
extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "TiravoAPI.h"
#include "callback_latency.h"
#include "connected_simulator.h"
#include "tiravo/sim/scene_camera.h"
#include "tiravo/sim/simulator.h"
#include "udp_peer.h"

namespace {

using namespace std::chrono_literals;

// The bare receiver: a blocking receive loop on a loopback socket of its
// own that assembles each frame as its "ET_SVF width height size ..." header
// announces it, decodes it, and calls CallbackLatency::Arrived.
class BareSceneReceiver {
 public:
  explicit BareSceneReceiver(bool h264) : h264_(h264) {
    fd_ = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    const int bytes = 4 << 20;
    setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
    timeval tick{0, 50000};  // to see the stop flag
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tick, sizeof tick);
    if (h264_) {
      const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
      context_ = avcodec_alloc_context3(codec);
      context_->thread_type = FF_THREAD_SLICE;
      context_->thread_count = 1;
      avcodec_open2(context_, codec, nullptr);
      decoded_ = av_frame_alloc();
      packet_ = av_packet_alloc();
    } else {
      jpeg_ = tjInitDecompress();
    }
    thread_ = std::thread([this] { Run(); });
  }
  ~BareSceneReceiver() {
    stop_ = true;
    thread_.join();
    close(fd_);
    if (h264_) {
      sws_freeContext(scaling_);
      av_packet_free(&packet_);
      av_frame_free(&decoded_);
      avcodec_free_context(&context_);
    } else {
      tjDestroy(jpeg_);
    }
  }
  BareSceneReceiver(const BareSceneReceiver&) = delete;
  BareSceneReceiver& operator=(const BareSceneReceiver&) = delete;

  int port() const { return port_; }

 private:
  void Run() {
    std::vector<std::uint8_t> datagram(65536);
    while (!stop_) {
      const ssize_t got = recv(fd_, datagram.data(), datagram.size(), 0);
      if (got <= 0) continue;
      const auto bytes = static_cast<std::size_t>(got);
      if (bytes > 7 && std::memcmp(datagram.data(), "ET_SVF ", 7) == 0) {
        const std::string header(reinterpret_cast<const char*>(datagram.data()), bytes);
        std::size_t size = 0;
        if (std::sscanf(header.c_str(), "ET_SVF %d %d %zu", &width_, &height_, &size) != 3)
          continue;
        frame_.assign(size + AV_INPUT_BUFFER_PADDING_SIZE, 0);
        size_ = size;
        filled_ = 0;
        continue;
      }
      if (filled_ + bytes > size_) continue;
      std::memcpy(frame_.data() + filled_, datagram.data(), bytes);
      filled_ += bytes;
      if (filled_ == size_ && Decode()) bench::CallbackLatency::Arrived(ImageStruct());
    }
  }

  bool Decode() {
    image_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 3);
    if (!h264_) {
      return tjDecompress2(jpeg_, frame_.data(), static_cast<unsigned long>(size_), image_.data(),
                           width_, width_ * 3, height_, TJPF_BGR, 0) == 0;
    }
    packet_->data = frame_.data();
    packet_->size = static_cast<int>(size_);
    if (avcodec_send_packet(context_, packet_) < 0) return false;
    if (avcodec_receive_frame(context_, decoded_) < 0) return false;
    image_.resize(static_cast<std::size_t>(decoded_->width) *
                  static_cast<std::size_t>(decoded_->height) * 3);
    scaling_ = sws_getCachedContext(
        scaling_, decoded_->width, decoded_->height, static_cast<AVPixelFormat>(decoded_->format),
        decoded_->width, decoded_->height, AV_PIX_FMT_BGR24, SWS_POINT, nullptr, nullptr, nullptr);
    std::uint8_t* planes[4] = {image_.data()};
    int strides[4] = {decoded_->width * 3};
    return sws_scale(scaling_, decoded_->data, decoded_->linesize, 0, decoded_->height, planes,
                     strides) == decoded_->height;
  }

  const bool h264_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::vector<std::uint8_t> frame_;
  std::size_t size_ = 0;
  std::size_t filled_ = 0;
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> image_;
  AVCodecContext* context_ = nullptr;
  AVFrame* decoded_ = nullptr;
  AVPacket* packet_ = nullptr;
  SwsContext* scaling_ = nullptr;
  tjhandle jpeg_ = nullptr;
  std::thread thread_;
};

void Measure(tiravo::sim::DeviceKind kind, int frames) {
  const bool nox = kind == tiravo::sim::DeviceKind::Nox;
  tiravo::sim::SimulatorConfig config;
  config.device = kind;
  const int libraryPort = tiravo::test::FreeUdpPort();
  const auto simulator = tiravo::test::ConnectToNewSimulator(config, libraryPort);
  if (!simulator) std::exit(1);
  tr_SetSceneVideoCallback(bench::CallbackLatency::Arrived);
  // The simulator's own camera stays quiet: the benchmark sends the frames.
  std::this_thread::sleep_for(200ms);
  tr_SendCommand("ET_ESV");
  std::this_thread::sleep_for(300ms);

  tiravo::sim::SceneCamera camera(nox ? tiravo::sim::SceneCameraSettings::nox()
                                      : tiravo::sim::SceneCameraSettings::orm());
  std::vector<std::vector<std::string>> datagrams;
  for (int i = 0; i < frames; ++i) datagrams.push_back(camera.datagrams(camera.nextFrame()));
  BareSceneReceiver bare(nox);
  // A stream is sent once, in order: each unit needs the ones before it.
  const auto latencies =
      bench::CallbackLatency::Alternate({libraryPort, bare.port()}, datagrams, frames, 20ms);
  const char* stream = nox ? "NOX H.264 1280x960" : "ORM JPEG 640x480";
  bench::CallbackLatency::Print((std::string(stream) + ", last fragment to callback").c_str(),
                                latencies[0], frames);
  bench::CallbackLatency::Print((std::string(stream) + ", bare receive + decode").c_str(),
                                latencies[1], frames);
  const double library = static_cast<double>(bench::CallbackLatency::Percentile(latencies[0], 0.5));
  const double baseline =
      static_cast<double>(bench::CallbackLatency::Percentile(latencies[1], 0.5));
  std::printf("%s: library p50 / bare p50 %.2f\n", stream, library / baseline);
  tr_SetSceneVideoCallback(nullptr);
  tr_Disconnect();
  simulator->stop();
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 200;
  Measure(tiravo::sim::DeviceKind::Orm, frames);
  Measure(tiravo::sim::DeviceKind::Nox, frames);
  return 0;
}
