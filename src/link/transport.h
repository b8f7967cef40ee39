// The library's two UDP sockets towards the tracking server: a sending
// socket connected to the server's address, and a receiving socket bound
// to the local address on which replies and data streams arrive. Every
// command goes out through SendRawCommand, one command per datagram.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <shared_mutex>
#include <span>
#include <string_view>

#include "platform/sync.h"
#include "platform/udp.h"

namespace tiravo {

// An address text as the library keeps it: at most 15 characters and the
// terminating zero.
using AddressText = char[16];

// The two sockets and their endpoints (a member of the link module).
struct Sockets {
  // Shared by senders and the receiver, exclusive while sockets are opened
  // or closed, so that no send ever goes to a closed or reused descriptor.
  std::shared_mutex lock;
  // The sockets and the endpoints of the current (or last) connection,
  // guarded by `lock`.
  platform::UdpSocket send;
  platform::UdpSocket receive;
  platform::Ipv4Endpoint sendAddress;
  platform::Ipv4Endpoint receiveAddress;
  // Raised while the sockets are being closed: a receiver blocked on the
  // receiving socket lets go of the lock so that the close can go ahead.
  platform::Event closing{platform::ResetMode::kManual};
};

// Run once when the library is loaded. Sockets need no start-up on Linux;
// the function exists so that the load sequence reads the same everywhere.
void StartSocketSubsystem();

// Checks a dotted IPv4 text and writes the library's own copy of it into
// `normalized` (the caller's text is never written): "localhost" anywhere
// in the text gives "127.0.0.1"; otherwise the four numbers in decimal.
// RC_SUCCESS or RC_WRONG_PARAMETER.
int ValidateIPAddress(const char* address, AddressText& normalized);

int EstablishSendCommunication(const char* address, int port);
int EstablishReceiveCommunication(const char* address, int port);
// Both sockets; on a failure both are closed again and its code returned.
int EstablishCommunication(const char* sendAddress, int sendPort, const char* receiveAddress,
                           int receivePort);
// Closes both sockets; RC_CLOSE_SOCKET when closing one failed. The
// receive loop must have ended before (it is joined by the disconnect).
int CloseSockets();

// Sends the command text with one line feed appended as one datagram.
// RC_SEND_FAILED when no sending socket is open, when the text does not fit
// the command buffer (it is never cut short) or when the send fails.
int SendRawCommand(std::string_view command);

// Waits for the next datagrams on the receiving socket, or until `wake` is
// set, and takes those that are waiting into `slots` (UdpSocket::Receive);
// `count` is how many came. For the receive loop only.
platform::ReceiveStatus ReceiveDatagrams(std::span<platform::DatagramSlot> slots,
                                         std::size_t& count, const platform::Event& wake);

// The endpoints of the current (or last) connection.
platform::Ipv4Endpoint ServerEndpoint();
platform::Ipv4Endpoint LocalEndpoint();
// The port the receiving socket is bound to (0 when none is open).
int BoundReceivePort();

}  // namespace tiravo
