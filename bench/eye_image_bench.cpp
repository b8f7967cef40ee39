// Eye image benchmarks, run by hand (not a test):
// 1. Base64 decode of a 320 x 240 picture as the server sends it (CR LF
//    after every 76 characters) through the library's decoder, against a
//    plain table-driven decoder and against a memory copy of the same bytes;
// 2. JPEG decode of the same picture through the library's path against a
//    bare TurboJPEG call;
// 3. from the last fragment's send to the eye image callback (p50, p99),
//    with the library connected to an in-process simulator and pictures
//    sent from the benchmark's own socket;
// 4. the library's CPU time (its threads only) while connected to the
//    simulator streaming 2000 samples and 25 eye pictures a second.
//   build/default/bench/eye_image_bench [seconds-per-phase]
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
#include "imaging/base64_decoder.h"
#include "platform/jpeg.h"
#include "thread_cpu.h"
#include "tiravo/sim/picture_encoding.h"
#include "tiravo/sim/simulator.h"
#include "udp_peer.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kWidth = 320;
constexpr int kHeight = 240;

std::vector<std::uint8_t> EyeLikePicture() {
  std::vector<std::uint8_t> grey(kWidth * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const int dx = x % 160 - 80, dy = y - 120;
      grey[y * kWidth + x] =
          static_cast<std::uint8_t>(dx * dx + dy * dy < 36    ? 12
                                    : dx * dx + dy * dy < 400 ? 95
                                                              : 150 + (x * 7 + y * 3) % 9);
    }
  }
  return grey;
}

// The plain decoder: one character at a time through a table.
std::size_t PlainBase64(const std::string& text, std::uint8_t* out, std::size_t room) {
  static const auto table = [] {
    std::array<int, 256> t{};
    t.fill(-1);
    const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(a[i])] = i;
    return t;
  }();
  std::uint32_t bits = 0;
  int count = 0;
  std::size_t n = 0;
  for (unsigned char c : text) {
    if (c == '=') break;
    const int v = table[c];
    if (v < 0) continue;
    bits = bits << 6 | static_cast<std::uint32_t>(v);
    if (++count == 4) {
      if (n + 3 > room) break;
      out[n++] = static_cast<std::uint8_t>(bits >> 16);
      out[n++] = static_cast<std::uint8_t>(bits >> 8);
      out[n++] = static_cast<std::uint8_t>(bits);
      count = 0;
      bits = 0;
    }
  }
  return n;
}

// Microseconds per call of `body`, best of several runs of `seconds` / 5.
template <class Body>
double MicrosPerCall(double seconds, Body body) {
  double best = 1e30;
  for (int run = 0; run < 5; ++run) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds / 5);
    long calls = 0;
    const auto start = Clock::now();
    while (Clock::now() < end) {
      for (int i = 0; i < 16; ++i) body();
      calls += 16;
    }
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    best = std::min(best, us / static_cast<double>(calls));
  }
  return best;
}

volatile std::uint8_t sink;

void Base64Phase(double seconds) {
  const std::vector<std::uint8_t> grey = EyeLikePicture();
  const std::string text = tiravo::sim::base64WithLineBreaks(grey);
  std::vector<std::uint8_t> out(grey.size());
  std::vector<char> copy(text.size());
  const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  const double library = MicrosPerCall(seconds, [&] {
    tiravo::DecodeBase64(bytes, out);
    sink = out[100];
  });
  if (out != grey) std::printf("library decoder gave another picture!\n");
  const double plain = MicrosPerCall(seconds, [&] {
    PlainBase64(text, out.data(), out.size());
    sink = out[100];
  });
  const double copied = MicrosPerCall(seconds, [&] {
    std::memcpy(copy.data(), text.data(), text.size());
    sink = static_cast<std::uint8_t>(copy[100]);
  });
  // The same copy from and to memory rather than the cache.
  std::vector<char> bigFrom(64 << 20, 'A'), bigTo(64 << 20);
  const double bigCopy = MicrosPerCall(seconds, [&] {
    std::memcpy(bigTo.data(), bigFrom.data(), bigFrom.size());
    sink = static_cast<std::uint8_t>(bigTo[100]);
  });
  const double mb = static_cast<double>(text.size()) / 1e6;
  std::printf("Base64, %zu characters -> %zu bytes (320 x 240):\n", text.size(), grey.size());
  std::printf("  library decoder %8.1f us  %7.0f MB/s\n", library, mb / library * 1e6);
  std::printf("  plain table     %8.1f us  %7.0f MB/s  (library %.2fx faster)\n", plain,
              mb / plain * 1e6, plain / library);
  std::printf("  memcpy          %8.1f us  %7.0f MB/s  (library %.2fx the copy's time)\n", copied,
              mb / copied * 1e6, library / copied);
  std::printf("  memcpy of 64 MiB (memory, not cache) %7.0f MB/s\n",
              static_cast<double>(bigFrom.size()) / bigCopy);
}

void JpegPhase(double seconds) {
  const std::vector<std::uint8_t> grey = EyeLikePicture();
  const std::string encoded = tiravo::sim::greyJpeg(grey, kWidth, kHeight, 90).value_or("");
  auto* jpeg = reinterpret_cast<unsigned char*>(const_cast<char*>(encoded.data()));
  const unsigned long size = encoded.size();
  std::vector<std::uint8_t> out(grey.size());
  tiravo::platform::JpegDecoder decoder;
  const double library = MicrosPerCall(seconds, [&] {
    decoder.Decode({jpeg, size}, kWidth, kHeight, tiravo::platform::JpegPixels::kGrey, out);
    sink = out[100];
  });
  tjhandle bare = tjInitDecompress();
  const double direct = MicrosPerCall(seconds, [&] {
    tjDecompress2(bare, jpeg, size, out.data(), kWidth, kWidth, kHeight, TJPF_GRAY, 0);
    sink = out[100];
  });
  std::printf("JPEG, %lu bytes -> 320 x 240 grey:\n", size);
  std::printf("  library path    %8.1f us\n", library);
  std::printf("  bare TurboJPEG  %8.1f us  (library %.3fx)\n", direct, library / direct);
  tjDestroy(bare);
}

void TR_API Ignore(ImageStruct) {}

void LatencyPhase(tiravo::sim::Simulator& simulator, int libraryPort, double seconds) {
  tr_SetEyeImageCallback(bench::CallbackLatency::Arrived);
  // The simulator's own camera stays quiet: the benchmark sends the pictures.
  simulator.waitForCommand("ET_SIM", 2000ms);
  tr_SendCommand("ET_EIM");
  std::this_thread::sleep_for(200ms);
  const std::string text = tiravo::sim::base64WithLineBreaks(EyeLikePicture());
  std::vector<std::string> datagrams = {"ET_IMG 320 240 " + std::to_string(text.size())};
  for (std::size_t at = 0; at < text.size(); at += 50000)
    datagrams.push_back(text.substr(at, 50000));
  bench::CallbackLatency::Measure("last fragment to callback", libraryPort, {datagrams},
                                  std::max(20, static_cast<int>(seconds * 50)), 20ms);
  tr_SetEyeImageCallback(nullptr);
}

// CPU seconds of this process's threads that carry a name of their own
// (the library's; the simulator's and the main thread carry the program's).
double LibraryThreadsCpuSeconds() {
  const std::string program = bench::MainThreadName();
  return bench::ThreadsCpuSeconds(
      [&](const bench::ProcessThread& thread) { return thread.name != program; });
}

// Per cent of one core the library's threads used over `seconds`.
double LibraryCpuPercent(double seconds) {
  const double before = LibraryThreadsCpuSeconds();
  const auto start = Clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(std::max(seconds, 2.0)));
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  return 100.0 * (LibraryThreadsCpuSeconds() - before) / wall;
}

void CpuPhase(tiravo::sim::Simulator& simulator, double seconds) {
  simulator.configure([](auto& s) { s.sampleRate = 2000; });
  std::this_thread::sleep_for(300ms);
  const double samplesOnly = LibraryCpuPercent(seconds);
  simulator.configure([](auto& s) { s.eyeImageRate = 25; });
  tr_SetEyeImageCallback(Ignore);  // asks for the pictures again
  std::this_thread::sleep_for(300ms);
  const double withPictures = LibraryCpuPercent(seconds);
  std::printf(
      "library CPU (%% of one core; no tracking monitor): 2000 Hz samples %.1f %%, "
      "with 25 eye pictures/s %.1f %%\n",
      samplesOnly, withPictures);
  tr_SetEyeImageCallback(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::max(0.5, std::atof(argv[1])) : 2.0;
  Base64Phase(seconds);
  JpegPhase(seconds);

  const int libraryPort = tiravo::test::FreeUdpPort();
  const auto simulator = tiravo::test::ConnectToNewSimulator({}, libraryPort);
  if (!simulator) return 1;
  LatencyPhase(*simulator, libraryPort, seconds);
  CpuPhase(*simulator, seconds);
  tr_Disconnect();
  return 0;
}
