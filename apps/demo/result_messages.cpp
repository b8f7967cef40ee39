/*
 * Turns a library result code into text for a person, joining the library's name and meaning with
 * advice from a table. FailureText calls DescribeResult, which picks the advice by code and call,
 * and then runs the meaning and the advice through FillPlaces to put in the addresses. The table
 * is constant and nothing is kept between calls; a code without a fitting entry still gets the
 * fallback advice.
 */
#include "result_messages.h"

#include <algorithm>
#include <iterator>

#include "TiravoAPI.h"

namespace tiravo::demo {
namespace {

// What the demo advises for a result code: the library gives the name and
// what the code means (tr_GetResultCodeName, tr_GetResultCodeText); the
// demo adds what to try with its own options. {server} and {listen} stand
// for the connection's addresses.
struct Advice {
  int code;
  // Compared as a whole and case-sensitively with the name the caller passes, so an entry for one
  // call takes effect only if both spell it alike.
  std::string_view call;  // empty: any call
  std::string_view advice;
};

// A code may have several entries: RC_RESPONSE_TIMEOUT has one for tr_SaveData, one for
// tr_StartRecording and a general one for other calls. Where entries for one call stand relative
// to the general one does not matter, but of two entries with the same code and call the first
// wins.
constexpr Advice kAdvice[] = {
    {RC_RESPONSE_TIMEOUT, "tr_SaveData",
     "the server at {server} did not confirm the save: a server refuses a file name that exists "
     "already (unless told to overwrite it) and a name it does not take, such as one with a "
     "folder in it; the recording stays in its recorder, unsaved: save under another plain file "
     "name, or overwrite the existing file (the last argument of tr_SaveData set to 1); if the "
     "server hangs, restart it"},
    {RC_RESPONSE_TIMEOUT, "tr_StartRecording",
     "the recorder of the server at {server} may still hold an unsaved recording of an earlier "
     "run, which makes it ignore the start: save or clear that recording on the server, or "
     "restart the server, then run the demo again"},
    {RC_SUCCESS, "", "nothing to do"},
    {RC_NO_VALID_DATA, "",
     "wait until the tracker streams data, or check that eye tracking runs on the server"},
    {RC_CALIBRATION_ABORTED, "", "run it again and let it finish"},
    {RC_COULD_NOT_CONNECT, "",
     "is a tracking server running at {server}? check --server and --listen (the server must "
     "send to {listen}) and the firewall on both computers; a slow server may need a longer "
     "--timeout"},
    {RC_NOT_CONNECTED, "",
     "if the server at {server} was stopped or restarted, start it and run the demo again"},
    {RC_NOT_CALIBRATED, "", "calibrate it first"},
    {RC_NOT_VALIDATED, "", "validate it first"},
    {RC_SERVER_NOT_STARTED, "",
     "start the tracking server application, set to listen on {server} and send to {listen}, "
     "then run the demo again"},
    {RC_SERVER_NOT_RESPONDING, "",
     "check that the server listens on {server} and sends to {listen}; restart it if it hangs; "
     "a slow server may need a longer --timeout"},
    {RC_WRONG_DEVICE, "", "use a tracker that does, or leave this step out"},
    {RC_WRONG_PARAMETER, "",
     "check --server and --listen (HOST:PORT with a dotted IPv4 address or \"localhost\", e.g. "
     "127.0.0.1:4444, ports 1..65535) and the other options"},
    {RC_WRONG_CALIBRATION_METHOD, "", "choose another number of calibration points"},
    {RC_CREATE_SOCKET, "",
     "the system may be out of file descriptors; close other programs and try again"},
    {RC_CONNECT_SOCKET, "",
     "check the address of --server ({server}) and that this computer has a route to it"},
    {RC_BIND_SOCKET, "",
     "choose another port or address than {listen} with --listen (leave it out for a free port "
     "with the built-in simulator), or end the program that holds the port"},
    {RC_CLOSE_SOCKET, "", "run the demo again"},
    {RC_RESPONSE_TIMEOUT, "",
     "the server at {server} may be busy, stopped or no longer sending to {listen}; check it "
     "and run the demo again"},
    {RC_SERVER_VERSION_TOO_OLD, "", "update the tracking server"},
    {RC_LOG_NOT_OPENED, "", "check that the folder of --log exists and that you may write there"},
    {RC_SEND_FAILED, "", "check the network between this computer and the server at {server}"},
    {RC_RECORDING_EMPTY, "", "start a recording first"},
    {RC_RECORDING_RUNNING, "",
     "another program or an earlier run started it: stop that recording on the server and save "
     "or clear it, then run the demo again"},
    {RC_RECORDING_STOPPED, "",
     "save or clear it on the server first, so that no data is lost, then run the demo again"},
    {RC_RECORDER_NOT_READY, "", "check the tracker and the recorder on the server"},
    {RC_NO_SERVER_INSTALLED, "",
     "is a tracking server running at {server}, and set to send to {listen}? give its address "
     "with --server HOST:PORT, or leave --server out to use the built-in simulator"},
    {RC_PORT_CHECK_FAILED, "", "plug the camera into another USB port and try again"},
    {RC_PORT_CHECK_ANSWER_1, "", "plug the camera into another USB port and try again"},
    {RC_PORT_CHECK_ANSWER_3, "", "plug the camera into another USB port and try again"},
    {RC_PORT_NOT_OPENED, "",
     "check the port device that TIRAVO_PORT_DEVICE names and your permission to write to it; "
     "TIRAVO_PORT_DEVICE=none runs the AOIs without a port"},
    {RC_AOI_LIST_ERROR, "", "define the areas of interest again"},
    {RC_LOCAL_RECORDING_RUNNING, "", "stop the local recording before starting another"},
    {RC_LOCAL_RECORDING_NOT_WRITTEN, "",
     "give --bids a folder you can write to, on a disk with room, and a subject, session or run "
     "not recorded there yet"},
    {RC_LSL_NOT_AVAILABLE, "",
     "install liblsl (see the README's \"Lab Streaming Layer\") or name it in "
     "TIRAVO_LSL_LIBRARY"},
    {RC_WAIT_FAILED, "", "run the demo again with --log FILE and send the log to the developers"},
};

// Also what a listed code would get if its entries were all for other calls and it had no general
// one.
constexpr std::string_view kUnknownAdvice =
    "run the demo again with --log FILE and send the log to the developers";

// Replaces each {server} and {listen} in `text` by its address.
std::string FillPlaces(std::string_view text, const ConnectionPlaces& places) {
  std::string result;
  // Each pass copies the text up to the next brace and then consumes at least that brace, so the
  // loop ends. Inserted addresses go straight to the result and are not searched for placeholders.
  while (!text.empty()) {
    const std::size_t open = text.find('{');
    // Without a brace, open is npos and substr takes all the remaining text, so this append must
    // come before the break.
    result.append(text.substr(0, open));
    if (open == std::string_view::npos) break;
    text.remove_prefix(open);
    if (text.starts_with("{server}")) {
      result += places.server;
      // Both placeholders are 8 characters long, braces included; a new one of another length
      // needs its own count.
      text.remove_prefix(8);
    } else if (text.starts_with("{listen}")) {
      result += places.listen;
      text.remove_prefix(8);
    } else {
      // A brace that starts neither placeholder is kept as plain text, and the search resumes
      // right after it: "{x}" comes out unchanged.
      result += '{';
      text.remove_prefix(1);
    }
  }
  return result;
}

}  // namespace

ResultMessage DescribeResult(int code, std::string_view call) {
  // Starts with the fallback advice, which stays unless an entry below replaces it. The advice
  // views point at string literals, so they outlive this call.
  ResultMessage message{tr_GetResultCodeName(code), tr_GetResultCodeText(code), kUnknownAdvice};
  const Advice* general = nullptr;
  for (const Advice& entry : kAdvice) {
    if (entry.code != code) continue;
    // An entry for this very call ends the search at once, even if a general one was found
    // earlier. With the default empty call no such entry can match, so only general advice
    // applies.
    if (!entry.call.empty() && entry.call == call) {
      message.advice = entry.advice;
      return message;
    }
    // Remembered rather than returned, because an entry for the call may still follow in the
    // table.
    if (entry.call.empty() && general == nullptr) general = &entry;
  }
  if (general != nullptr) message.advice = general->advice;
  return message;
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
