#include "embedded_simulator.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <exception>
#include <system_error>

namespace tiravo::demo {
namespace {

// A UDP port of 127.0.0.1 that was free a moment ago (bound, then released);
// 0 when none could be had.
int FreeLoopbackUdpPort() {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) return 0;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  close(fd);
  return port;
}

}  // namespace

std::optional<EmbeddedSimulator> StartEmbeddedSimulator(const DemoOptions& options,
                                                        std::string& error) {
  EmbeddedSimulator embedded;
  std::error_code failure;
  std::filesystem::create_directories(options.dataDirectory, failure);
  if (!failure) embedded.dataDirectory = std::filesystem::absolute(options.dataDirectory, failure);
  if (failure) {
    error = "cannot create the data folder " + options.dataDirectory.string() + ": " +
            failure.message() + "\n  try: choose another folder with --data-dir";
    return std::nullopt;
  }
  embedded.listen = options.listen.value_or(HostPort{"127.0.0.1", FreeLoopbackUdpPort()});
  // The library reads "localhost" as 127.0.0.1; the simulator wants the digits.
  if (embedded.listen.host == "localhost") embedded.listen.host = "127.0.0.1";
  if (embedded.listen.port == 0) {
    error =
        "no free UDP port on 127.0.0.1 for the library to listen on\n  try: give one with --listen";
    return std::nullopt;
  }

  sim::SimulatorConfig config;
  config.device = options.device;
  config.sampleRate = options.rate;
  config.listen = {"127.0.0.1", 0};
  config.reply =
      sim::Endpoint{embedded.listen.host, static_cast<std::uint16_t>(embedded.listen.port)};
  config.dataDirectory = embedded.dataDirectory;
  try {
    embedded.simulator = std::make_unique<sim::Simulator>(config);
    embedded.simulator->start();
    // The free port the simulator was given may be the one just found for
    // the library, whose probe has closed: a second simulator, made while
    // the first holds that port, gets another.
    if (embedded.simulator->listenPort() == embedded.listen.port) {
      auto other = std::make_unique<sim::Simulator>(config);
      other->start();
      embedded.simulator->stop();
      embedded.simulator = std::move(other);
    }
  } catch (const std::exception& exception) {
    error = std::string("the built-in simulator could not start: ") + exception.what() +
            "\n  try: check --listen (a 127.x.x.x address), or give --server for a real server";
    return std::nullopt;
  }
  embedded.server = {"127.0.0.1", embedded.simulator->listenPort()};
  return embedded;
}

}  // namespace tiravo::demo
