#include "result_messages.h"

#include <array>

#include "TiravoAPI.h"

namespace tiravo::demo {
namespace {

struct Entry {
  int code;
  ResultMessage message;
};

struct CallEntry {
  std::string_view call;
  int code;
  ResultMessage message;
};

// Where a code means something particular from one call.
constexpr std::array kCallEntries{
    CallEntry{"tr_SaveData",
              RC_RESPONSE_TIMEOUT,
              {"RC_RESPONSE_TIMEOUT",
               "the server at {server} did not confirm the save: a server refuses a file name "
               "that exists already (unless told to overwrite it) and a name it does not take, "
               "such as one with a folder in it; the recording stays in its recorder, unsaved",
               "save under another plain file name, or overwrite the existing file (the last "
               "argument of tr_SaveData set to 1); if the server hangs, restart it"}},
    CallEntry{"tr_StartRecording",
              RC_RESPONSE_TIMEOUT,
              {"RC_RESPONSE_TIMEOUT",
               "the server at {server} did not confirm the start of the recording: a recorder "
               "that still holds an unsaved recording (of an earlier run) may refuse it without "
               "an answer, or the server did not answer at all",
               "save or clear that recording on the server, or restart the server, then run the "
               "demo again"}},
};

// Texts for the codes of TiravoAPI.h, in its order.
constexpr std::array kEntries{
    Entry{RC_SUCCESS, {"RC_SUCCESS", "done", "nothing to do"}},
    Entry{RC_NO_VALID_DATA,
          {"RC_NO_VALID_DATA", "the library had nothing new to return",
           "wait until the tracker streams data, or check that eye tracking runs on the server"}},
    Entry{RC_CALIBRATION_ABORTED,
          {"RC_CALIBRATION_ABORTED", "the calibration or validation was aborted",
           "run it again and let it finish"}},
    Entry{RC_COULD_NOT_CONNECT,
          {"RC_COULD_NOT_CONNECT",
           "no tracking server answered at {server} within the connection time-out",
           "is it running? check --server and --listen (the server must send to {listen}) and the "
           "firewall on both computers; a slow server may need a longer --timeout"}},
    Entry{RC_NOT_CONNECTED,
          {"RC_NOT_CONNECTED", "the library is not connected to the server (any more)",
           "if the server was stopped or restarted, start it and run the demo again"}},
    Entry{RC_NOT_CALIBRATED,
          {"RC_NOT_CALIBRATED", "the tracker is not calibrated", "calibrate it first"}},
    Entry{RC_NOT_VALIDATED,
          {"RC_NOT_VALIDATED", "the calibration is not validated", "validate it first"}},
    Entry{RC_SERVER_NOT_STARTED,
          {"RC_SERVER_NOT_STARTED",
           "no tracking server answered at {server}; a server application is installed on this "
           "computer but not running",
           "start the tracking server application, then run the demo again"}},
    Entry{RC_SERVER_NOT_RESPONDING,
          {"RC_SERVER_NOT_RESPONDING",
           "no tracking server answered at {server}, although a server application runs on this "
           "computer",
           "check that the server listens on {server} and sends to {listen}; restart it if it "
           "hangs; a slow server may need a longer --timeout"}},
    Entry{RC_WRONG_DEVICE,
          {"RC_WRONG_DEVICE", "the connected tracker does not support this call",
           "use a tracker that does, or leave this step out"}},
    Entry{RC_WRONG_PARAMETER,
          {"RC_WRONG_PARAMETER",
           "the library refused an argument: an address that is not a dotted IPv4 address (or "
           "\"localhost\"), a port outside 1..65535, or a value out of range",
           "check --server and --listen (HOST:PORT, e.g. 127.0.0.1:4444)"}},
    Entry{RC_WRONG_CALIBRATION_METHOD,
          {"RC_WRONG_CALIBRATION_METHOD",
           "this calibration method is not available for the connected tracker",
           "choose another number of calibration points"}},
    Entry{RC_CREATE_SOCKET,
          {"RC_CREATE_SOCKET", "a UDP socket could not be created",
           "the system may be out of file descriptors; close other programs and try again"}},
    Entry{RC_CONNECT_SOCKET,
          {"RC_CONNECT_SOCKET", "the socket to the server at {server} could not be set up",
           "check the address of --server and that this computer has a route to it"}},
    Entry{RC_BIND_SOCKET,
          {"RC_BIND_SOCKET",
           "the library could not listen on {listen}: the port is in use, or the address is not "
           "one of this computer's",
           "choose another port or address with --listen (leave it out for a free port with the "
           "built-in simulator), or end the program that holds the port"}},
    Entry{RC_CLOSE_SOCKET,
          {"RC_CLOSE_SOCKET", "a socket could not be closed", "run the demo again"}},
    Entry{RC_RESPONSE_TIMEOUT,
          {"RC_RESPONSE_TIMEOUT",
           "the server at {server} did not answer in time, not even to a second try",
           "the server may be busy, stopped or no longer sending to {listen}; check it and run "
           "the demo again"}},
    Entry{RC_SERVER_VERSION_TOO_OLD,
          {"RC_SERVER_VERSION_TOO_OLD", "the server is too old for this call",
           "update the tracking server"}},
    Entry{RC_LOG_NOT_OPENED,
          {"RC_LOG_NOT_OPENED", "the log file could not be opened",
           "check that the folder of --log exists and that you may write there"}},
    Entry{RC_SEND_FAILED,
          {"RC_SEND_FAILED", "a command could not be sent to {server}",
           "check the network between this computer and the server"}},
    Entry{RC_RECORDING_EMPTY,
          {"RC_RECORDING_EMPTY", "the server's recorder holds no recording",
           "start a recording first"}},
    Entry{RC_RECORDING_RUNNING,
          {"RC_RECORDING_RUNNING",
           "the server's recorder is already recording (another program or an earlier run "
           "started it)",
           "stop that recording on the server and save or clear it, then run the demo again"}},
    Entry{RC_RECORDING_STOPPED,
          {"RC_RECORDING_STOPPED",
           "the server's recorder holds a recording that is not saved or cleared yet",
           "save or clear it on the server first, so that no data is lost, then run the demo "
           "again"}},
    Entry{RC_RECORDER_NOT_READY,
          {"RC_RECORDER_NOT_READY", "the server's recorder is not ready",
           "check the tracker and the recorder on the server"}},
    Entry{RC_NO_SERVER_INSTALLED,
          {"RC_NO_SERVER_INSTALLED",
           "no tracking server answered at {server}, and no server application is installed on "
           "this computer",
           "is the server running, and set to send to {listen}? give its address with --server "
           "HOST:PORT, or leave --server out to use the built-in simulator"}},
    Entry{RC_PORT_CHECK_FAILED,
          {"RC_PORT_CHECK_FAILED", "the camera's USB port check gave an unknown answer",
           "plug the camera into another USB port and try again"}},
    Entry{RC_PORT_CHECK_ANSWER_1,
          {"RC_PORT_CHECK_ANSWER_1", "the camera's USB port check answered 1",
           "plug the camera into another USB port and try again"}},
    Entry{RC_PORT_CHECK_ANSWER_3,
          {"RC_PORT_CHECK_ANSWER_3", "the camera's USB port check answered 3",
           "plug the camera into another USB port and try again"}},
    Entry{RC_PORT_NOT_OPENED,
          {"RC_PORT_NOT_OPENED", "the trigger output port could not be opened",
           "check the port device and your permission to write to it"}},
    Entry{RC_AOI_LIST_ERROR,
          {"RC_AOI_LIST_ERROR", "changing or walking the list of areas of interest failed",
           "define the areas of interest again"}},
    Entry{RC_WAIT_FAILED,
          {"RC_WAIT_FAILED", "waiting for the server's reply failed inside the library",
           "run the demo again with --log FILE and send the log to the developers"}},
};

constexpr ResultMessage kUnknown{
    "unknown code", "the library returned a code this demo does not know",
    "run the demo again with --log FILE and send the log to the developers"};

// Replaces each {server} and {listen} in `text` by its address.
std::string FillPlaces(std::string_view text, const ConnectionPlaces& places) {
  std::string result;
  while (!text.empty()) {
    const std::size_t open = text.find('{');
    result.append(text.substr(0, open));
    if (open == std::string_view::npos) break;
    text.remove_prefix(open);
    if (text.starts_with("{server}")) {
      result += places.server;
      text.remove_prefix(8);
    } else if (text.starts_with("{listen}")) {
      result += places.listen;
      text.remove_prefix(8);
    } else {
      result += '{';
      text.remove_prefix(1);
    }
  }
  return result;
}

}  // namespace

ResultMessage DescribeResult(int code, std::string_view call) {
  for (const CallEntry& entry : kCallEntries) {
    if (entry.code == code && entry.call == call) return entry.message;
  }
  for (const Entry& entry : kEntries) {
    if (entry.code == code) return entry.message;
  }
  return kUnknown;
}

std::string FailureText(std::string_view call, int code, const ConnectionPlaces& places) {
  const ResultMessage message = DescribeResult(code, call);
  std::string text = "tiravo-demo: ";
  text.append(call);
  text += " failed with code " + std::to_string(code) + " (";
  text.append(message.name);
  text += ")\n  " + FillPlaces(message.meaning, places) +
          "\n  try: " + FillPlaces(message.advice, places) + "\n";
  return text;
}

}  // namespace tiravo::demo
