#include "link/transport.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "TiravoAPI.h"
#include "link/command_formats.h"
#include "link/link_module.h"
#include "link/server_watch.h"
#include "link/text_fields.h"
#include "log/api_logger.h"

namespace tiravo {
namespace {

constexpr int kReceiveBufferBytes = 1048576;
constexpr std::size_t kMaxAddressLength = sizeof(AddressText) - 1;

Sockets& TheSockets() { return Module<LinkModule>().sockets; }

void LogSocketError(const char* what, const char* address, int port) {
  char line[160];
  std::snprintf(line, sizeof line, "error in establishing communication for %s IP: %s Port: %i",
                what, address, port);
  Logger().LogMask(log_mask::kErrors, line);
}

}  // namespace

void StartSocketSubsystem() { TheSockets(); }

int ValidateIPAddress(const char* address, AddressText& normalized) {
  Logger().LogMaskPrefixed(log_mask::kSteps, "Start ValidateIPAddress Function: ", address);
  normalized[0] = '\0';
  std::string_view text(address);
  if (Contains(text, "localhost")) {
    std::snprintf(normalized, sizeof normalized, "127.0.0.1");
    return RC_SUCCESS;
  }
  // A longer text would be cut to another, valid-looking address.
  if (text.size() > kMaxAddressLength) return RC_WRONG_PARAMETER;
  if (text.starts_with('.') || Contains(text, "..")) return RC_WRONG_PARAMETER;
  int dots = 0;
  for (char c : text) dots += c == '.';
  if (dots != 3) return RC_WRONG_PARAMETER;

  std::string_view fields[4];
  // Three dots with a number missing, as in a trailing dot.
  if (SplitTokens(text, fields, ". ") != 4) return RC_WRONG_PARAMETER;
  int numbers[4];
  for (int i = 0; i < 4; ++i) {
    numbers[i] = ParseInt(fields[i]);
    if (numbers[i] < 0 || numbers[i] > 255) return RC_WRONG_PARAMETER;
  }
  std::snprintf(normalized, sizeof normalized, "%d.%d.%d.%d", numbers[0], numbers[1], numbers[2],
                numbers[3]);
  return RC_SUCCESS;
}

int EstablishSendCommunication(const char* address, int port) {
  Logger().LogMask(log_mask::kSteps, "Start EstablishSendCommunication Function");
  Sockets& sockets = TheSockets();
  std::unique_lock guard(sockets.lock);
  sockets.sendAddress = {platform::ParseIpv4(address), port};
  if (!sockets.send.Open()) {
    LogSocketError("sending (create socket)", address, port);
    return RC_CREATE_SOCKET;
  }
  if (!sockets.send.Connect(sockets.sendAddress)) {
    LogSocketError("sending (connecting socket)", address, port);
    return RC_CONNECT_SOCKET;
  }
  return RC_SUCCESS;
}

int EstablishReceiveCommunication(const char* address, int port) {
  Logger().LogMask(log_mask::kSteps, "Start EstablishReceiveCommunication Function");
  Sockets& sockets = TheSockets();
  std::unique_lock guard(sockets.lock);
  sockets.receiveAddress = {platform::ParseIpv4(address), port};
  if (!sockets.receive.Open()) {
    LogSocketError("receiving (create socket)", address, port);
    return RC_CREATE_SOCKET;
  }
  if (!sockets.receive.SetReceiveBufferSize(
          platform::ReceiveBufferBytesSetting(kReceiveBufferBytes))) {
    Logger().LogMaskNumber(log_mask::kErrors,
                           "set socket option failed with error: ", sockets.receive.LastError());
  }
  // For the stream statistics; without it the drops stay uncounted.
  sockets.receive.EnableDropCount();
  if (!sockets.receive.Bind(sockets.receiveAddress)) {
    LogSocketError("receiving (binding socket)", address, port);
    return RC_BIND_SOCKET;
  }
  return RC_SUCCESS;
}

int EstablishCommunication(const char* sendAddress, int sendPort, const char* receiveAddress,
                           int receivePort) {
  // The receiving port is bound first: connecting the sending socket gives
  // it an ephemeral port, which could otherwise be the very port the caller
  // asked to listen on.
  int result = EstablishReceiveCommunication(receiveAddress, receivePort);
  if (result != RC_SUCCESS) {
    Logger().LogMaskNumber(log_mask::kErrors,
                           "Connection for receiving data could not be established: ", result);
    CloseSockets();
    return result;
  }
  result = EstablishSendCommunication(sendAddress, sendPort);
  if (result != RC_SUCCESS) {
    Logger().LogMaskNumber(log_mask::kErrors,
                           "Connection for sending data could not be established: ", result);
    CloseSockets();
    return result;
  }
  return RC_SUCCESS;
}

int CloseSockets() {
  Logger().LogMask(log_mask::kSteps, "Start CloseSockets Function");
  Sockets& sockets = TheSockets();
  sockets.closing.Set();
  std::unique_lock guard(sockets.lock);
  sockets.closing.Reset();
  int result = RC_SUCCESS;
  for (platform::UdpSocket* socket : {&sockets.send, &sockets.receive}) {
    if (!socket->Close()) {
      Logger().LogMaskNumber(log_mask::kErrors, "error in closesocket: ", socket->LastError());
      result = RC_CLOSE_SOCKET;
    }
  }
  return result;
}

int SendRawCommand(std::string_view command) {
  ApiLogger& logger = Logger();
  if (logger.Selects(log_mask::kSteps | log_mask::kCommands)) {
    logger.LogMaskPrefixed(log_mask::kSteps, "Start SendRawCommand Function: ", command);
    logger.LogMaskPrefixed(log_mask::kCommands, "Command to Tiravo: ", command);
  }
  Sockets& sockets = TheSockets();
  std::shared_lock guard(sockets.lock);
  if (!sockets.send.IsOpen()) return RC_SEND_FAILED;
  if (command.size() > commands::kMaxCommandTextLength) {
    logger.LogMaskNumber(log_mask::kErrors,
                         "SendRawCommand - command too long for the command buffer: ",
                         static_cast<long long>(command.size()));
    return RC_SEND_FAILED;
  }
  const bool sent = sockets.send.Send(command, "\n");
  if (sockets.send.TakeRefusal()) NoteRefusedSend();
  if (!sent) {
    logger.LogMask(log_mask::kErrors, "SendRawCommand - send error");
    return RC_SEND_FAILED;
  }
  return RC_SUCCESS;
}

platform::ReceiveStatus ReceiveDatagrams(std::span<platform::DatagramSlot> slots,
                                         std::size_t& count, const platform::Event& wake) {
  Sockets& sockets = TheSockets();
  std::shared_lock guard(sockets.lock);
  return sockets.receive.Receive(slots, count, {&wake, &sockets.closing});
}

platform::Ipv4Endpoint ServerEndpoint() {
  Sockets& sockets = TheSockets();
  std::shared_lock guard(sockets.lock);
  return sockets.sendAddress;
}

platform::Ipv4Endpoint LocalEndpoint() {
  Sockets& sockets = TheSockets();
  std::shared_lock guard(sockets.lock);
  return sockets.receiveAddress;
}

int BoundReceivePort() {
  Sockets& sockets = TheSockets();
  std::shared_lock guard(sockets.lock);
  return sockets.receive.LocalPort();
}

}  // namespace tiravo
