// Feeds arbitrary bytes to the simulator as the geometry store file of its
// data folder: whatever the file holds, the engine starts (with the
// profiles it could read, or the defaults) and answers geometry requests.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "temporary_folder.h"
#include "tiravo/sim/command_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (fuzzTemporaryFolder().empty()) return 0;
  {
    std::ofstream store(fuzzTemporaryFolder() / tiravo::sim::kGeometryStoreFileName,
                        std::ios::binary);
    store.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  tiravo::sim::EngineSettings settings;
  settings.dataDirectory = fuzzTemporaryFolder();
  tiravo::sim::CommandEngine engine(settings);
  std::vector<std::string> out;
  for (const char* request :
       {"ET_SRP STANDALONE LIST", "ET_SRP STANDALONE GETSELECTED", "ET_SRP STANDALONE GET ",
        "ET_SRP STANDALONE GETPOINTS  PX 13", "ET_SRP STANDALONE SET Desk 1 2 3 4 5 6"}) {
    engine.handleDatagram(request, out);
  }
  engine.configure([](tiravo::sim::EngineSettings& s) {
    s.operationMode = tiravo::sim::OperationMode::MonitorIntegrated;
  });
  for (const char* request :
       {"ET_SRP MONITOR_INTEGRATED GETSELECTED", "ET_SRP MONITOR_INTEGRATED GETPOINTS  PX 9"}) {
    engine.handleDatagram(request, out);
  }
  return 0;
}
