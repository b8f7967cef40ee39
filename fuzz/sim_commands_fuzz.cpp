// Feeds arbitrary bytes to the simulator's command dispatcher, without
// sockets, interleaved with camera frames so that streaming, detection and
// recording run on whatever state the bytes left behind. Each input starts
// from the default geometry profiles; what it leaves in the geometry store
// file is loaded again by a second engine. The first byte picks the tracker
// kind, so that every kind's handlers are reached (LYN OEM for the
// monitor-integrated geometries); its high bit runs the calibration scripted.
// Calibrations saved by one input ("ET_SAC") are gone before the next.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "temporary_folder.h"
#include "tiravo/sim/command_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(fuzzTemporaryFolder(), ignored)) {
    std::filesystem::remove_all(entry.path(), ignored);
  }
  tiravo::sim::EngineSettings settings;
  if (size > 0) {
    constexpr int kDeviceKinds = static_cast<int>(tiravo::sim::DeviceKind::Unknown) + 1;
    settings.device = static_cast<tiravo::sim::DeviceKind>((data[0] & 0x7F) % kDeviceKinds);
    settings.scriptedCalibration = (data[0] & 0x80) != 0;
    ++data;
    --size;
  }
  // Saves go to a private folder so that the file code runs too.
  settings.dataDirectory = fuzzTemporaryFolder();
  settings.clock = [] { return std::int64_t{1'000'000}; };
  tiravo::sim::CommandEngine engine(settings);
  std::vector<std::string> out;
  // The input is several datagrams separated by 0xFF bytes.
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::int64_t timestampUs = 1'000'000;
  std::size_t begin = 0;
  while (begin <= input.size()) {
    std::size_t end = input.find('\xff', begin);
    if (end == std::string_view::npos) end = input.size();
    engine.handleDatagram(input.substr(begin, end - begin), out);
    for (int frame = 0; frame < 4; ++frame) {
      timestampUs += 2000;
      engine.trackFrame(timestampUs, out);
    }
    out.clear();
    begin = end + 1;
  }
  tiravo::sim::CommandEngine reloaded(settings);
  reloaded.handleDatagram("ET_SRP STANDALONE LIST", out);
  return 0;
}
