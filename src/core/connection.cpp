#include "core/connection.h"

#include <algorithm>
#include <climits>
#include <mutex>

#include "TiravoAPI.h"
#include "aoi/aoi_api.h"
#include "api/api_guard.h"
#include "core/connection_state.h"
#include "core/connection_threads.h"
#include "core/device_streams.h"
#include "core/library.h"
#include "gaze/callback_threads.h"
#include "gaze/data_collector.h"
#include "gaze/gaze_queues.h"
#include "gaze/sample_stall.h"
#include "gaze/source_filter.h"
#include "gaze/stream_statistics.h"
#include "imaging/accuracy_monitor.h"
#include "imaging/eye_image_monitor.h"
#include "imaging/scene_video_monitor.h"
#include "imaging/tracking_monitor.h"
#include "link/command_formats.h"
#include "link/connection_checks.h"
#include "link/reply_waits.h"
#include "link/server_watch.h"
#include "link/transport.h"
#include "log/api_logger.h"
#include "platform/host_addresses.h"
#include "server/application_manager.h"
#include "state/library_state.h"
#include "state/thread_registry.h"

namespace tiravo {
namespace {

// The threads every successful connect starts, in their registered order.
void StartWorkerThreads() {
  for (const RegisteredThread& entry : Threads().InConnectStartOrder()) {
    entry.thread->Start(entry.connectStart.name, entry.connectStart.body);
  }
}

int ConnectTimeoutMs() {
  const long long ms = static_cast<long long>(State().connectionTimeoutSeconds.load()) * 1000;
  // A zero or negative time-out fails at once instead of waiting for ever.
  return static_cast<int>(std::clamp(ms, 0LL, static_cast<long long>(INT_MAX)));
}

int DiagnoseNoAnswer(const char* sendAddress) {
  ApplicationManager& applications = Applications();
  if (!applications.IsLocalAddress(sendAddress)) return RC_COULD_NOT_CONNECT;
  if (applications.IsServerApplicationRunning()) return RC_SERVER_NOT_RESPONDING;
  if (applications.IsServerApplicationInstalled()) return RC_SERVER_NOT_STARTED;
  return RC_NO_SERVER_INSTALLED;
}

int ConnectToServer(const char* sendAddress, int sendPort, const char* receiveAddress,
                    int receivePort) {
  LibraryState& state = State();
  Applications().RefreshApplications();
  int result = EstablishCommunication(sendAddress, sendPort, receiveAddress, receivePort);
  if (result != RC_SUCCESS) return result;
  SourceFilter().Configure(platform::ParseIpv4(sendAddress), platform::LocalIpv4Addresses());
  ResetStreamStatisticsForConnect();
  ResetSampleStreamState();
  ResetConnectionStates();

  // Streams an earlier client may have left running.
  for (const std::string& stop : {commands::StopSamples(), commands::StopEvents(),
                                  commands::StopEyeImages(), commands::StopSceneVideo()}) {
    SendRawCommand(stop);
  }
  // No answer of an earlier attempt may count for this one.
  state.connectedEvent.Reset();
  ForgetOwedAnswers();
  StartServerWatch();
  state.connection.Begin();
  Module<GazeModule>().receiveLoopEnded.Reset();
  Module<GazeModule>().dataCollectorThread.Start("DataCollector", DataCollectorThread);
  Module<LinkModule>().initialConnectionCheckerThread.Start("InitialConnectionChecker",
                                                            InitialConnectionChecker);

  switch (
      platform::WaitForAny({&state.connectedEvent, &state.disconnectEvent}, ConnectTimeoutMs())) {
    case 0:
      return RC_SUCCESS;
    case 1:
      // tr_Disconnect from another thread ended the attempt.
      state.connection.BeginEnding();
      state.ResetTrackerInformation();
      return RC_NOT_CONNECTED;
    default:
      state.connection.BeginEnding();
      state.ResetTrackerInformation();
      return DiagnoseNoAnswer(sendAddress);
  }
}

void CloseLogFile() {
  Logger().LogMask(log_mask::kSteps, "Start CloseLogFile Function");
  Logger().Close();
}

void OnDisconnect() {
  LibraryState& state = State();
  Logger().LogMask(log_mask::kSteps, "Start OnDisconnect Function");
  ClearGazeCallbacks();
  state.connection.End();
  state.switches.eyeImageStreaming = 0;
  state.switches.sceneVideoStreaming = 0;
  state.switches.trackingMonitorCalculation = 0;
  // The stream watch may be starting the streams again: it ends first, so
  // that no start command follows the stop commands.
  TheLibrary().core.streamWatchThread.Join();
  StopDeviceStreams(state.tracker.deviceKind);
  ClearAOI();
  ReleaseAOIPort();
  CloseAccuracyMonitor();
  CloseTrackingMonitor();
  CloseEyeImageMonitor();
  CloseSceneVideoMonitor();
  // The receive loop and every worker have ended before the sockets close.
  EndAllThreads();
  CloseSockets();
  CloseLogFile();
}

int Connect(const char* sendAddress, int sendPort, const char* receiveAddress, int receivePort) {
  if (sendPort < 1 || sendPort > 65535) return RC_WRONG_PARAMETER;
  if (receivePort < 1 || receivePort > 65535) return RC_WRONG_PARAMETER;
  if (sendAddress == nullptr || receiveAddress == nullptr) return RC_WRONG_PARAMETER;
  AddressText server, local;
  if (int result = ValidateIPAddress(sendAddress, server); result != RC_SUCCESS) return result;
  if (int result = ValidateIPAddress(receiveAddress, local); result != RC_SUCCESS) return result;

  LibraryState& state = State();
  std::lock_guard guard(state.connectionLock);
  if (state.connection.IsConnected()) return RC_SUCCESS;
  int result = ConnectToServer(server, sendPort, local, receivePort);
  if (result == RC_SUCCESS) {
    Logger().LogAny("Connection to Tiravo has been established");
    state.connection.MarkEstablished();
    StartWorkerThreads();
    ApplyQueueDefaults(state.tracker.sampleRate);
    StartDeviceStreams(state.tracker.deviceKind);
    // A disconnect from another thread, or a server lost meanwhile, ended
    // the stream set-up's waits: the connect ends with it.
    if (state.disconnectEvent.IsSet()) {
      EndConnection();
      return RC_NOT_CONNECTED;
    }
    return RC_SUCCESS;
  }
  Logger().LogAny("No response from Tiravo. Could not establish connection");
  Disconnect();
  return result;
}

}  // namespace

int EndConnection() {
  LibraryState& state = State();
  // Raised before the lock, so that a connect waiting for the server ends;
  // it stays raised until every thread of the connection has ended.
  state.disconnectEvent.Set();
  state.connection.BeginEnding();
  std::unique_lock guard(state.connectionLock, std::try_to_lock);
  if (!guard.owns_lock()) {
    // A library thread (a callback that disconnects, or the loss check)
    // while another thread connects or disconnects: that one may be
    // waiting for this thread, so this one must not wait for it. The
    // other finishes the disconnect once this thread returns.
    if (platform::OnWorkerThread()) return RC_SUCCESS;
    guard.lock();
  }
  if (state.connection.IsConnected()) OnDisconnect();
  EndAllThreads();
  state.ResetTrackerInformation();
  state.disconnectEvent.Reset();
  return RC_SUCCESS;
}

int Disconnect() {
  Logger().LogMask(log_mask::kCalls, "Start tr_Disconnect Function");
  return EndConnection();
}

void DisconnectOnUnload() {
  if (State().connection.IsConnected()) Disconnect();
}

void ConnectionLost() {
  if (!State().connection.IsConnected()) return;
  Logger().LogMask(log_mask::kErrors, "connection lost");
  EndConnection();
  // Once the connection has ended (the state thread with it), so that the
  // caller's function sees it ended and gets nothing after it.
  DeliverConnectionState(TR_CONNECTION_LOST);
}

}  // namespace tiravo

using namespace tiravo;

extern "C" {

TR_EXPORT int TR_API tr_Connect(const char* sendAddress, int sendPort, const char* receiveAddress,
                                int receivePort) {
  return GuardedCall({"tr_Connect", RC_COULD_NOT_CONNECT}, [&]() -> int {
    return Connect(sendAddress, sendPort, receiveAddress, receivePort);
  });
}

TR_EXPORT int TR_API tr_IsConnected(void) {
  return GuardedCall({"tr_ISConnected", RC_NOT_CONNECTED}, []() -> int {
    return State().connection.IsConnected() ? RC_SUCCESS : RC_NOT_CONNECTED;
  });
}

TR_EXPORT int TR_API tr_Disconnect(void) {
  return GuardedCallWithoutStartLine({"tr_Disconnect", RC_SUCCESS}, [] { return Disconnect(); });
}

TR_EXPORT void TR_API tr_SetConnectionTimeout(int seconds) {
  GuardedCall({"tr_SetConnectionTimeout", 0}, [&] { State().connectionTimeoutSeconds = seconds; });
}

TR_EXPORT int TR_API tr_SetConnectionLossTimeout(int milliseconds) {
  return GuardedCall({"tr_SetConnectionLossTimeout", RC_WRONG_PARAMETER},
                     [&] { return SetLossTimeoutMs(milliseconds); });
}

}  // extern "C"
