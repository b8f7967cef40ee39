// The texts of the result codes, and the two exports that hand them out.
// The strings are static: a caller may keep the pointers for as long as the
// library is loaded.
#include "api/result_code_texts.h"

#include <algorithm>
#include <iterator>

#include "TiravoAPI.h"
#include "api/api_guard.h"

namespace tiravo {
namespace {

// Kept outside kTexts, so only a failed search leads to it. Its code stays 0 whatever number was
// asked for: a caller recognises a miss by the name "unknown code", not by comparing the code.
constexpr ResultCodeText kUnknown{
    0, "unknown code", "not a result code of this library (it may come from a newer version)"};

// The rows need no order, because the search walks them from the top; if two rows had the same
// code, the upper one would win. The name is typed by hand beside the constant, so renaming a code
// means changing both. A code without a row here is reported as unknown. Neighbouring string
// pieces are joined as they stand, so a piece that goes on in the next line needs its own space at
// the end.
constexpr ResultCodeText kTexts[] = {
    {RC_SUCCESS, "RC_SUCCESS", "done"},
    {RC_NO_VALID_DATA, "RC_NO_VALID_DATA",
     "nothing new to return: no sample or event since the last call, no point, no accuracy "
     "yet, or an empty list"},
    {RC_CALIBRATION_ABORTED, "RC_CALIBRATION_ABORTED",
     "the calibration or validation was aborted before it ended"},
    {RC_COULD_NOT_CONNECT, "RC_COULD_NOT_CONNECT",
     "no tracking server answered at the server address (not this computer's) within the "
     "connection time-out"},
    {RC_NOT_CONNECTED, "RC_NOT_CONNECTED",
     "the call needs a connection to the server: none was made, it was ended, or the server "
     "stopped answering"},
    {RC_NOT_CALIBRATED, "RC_NOT_CALIBRATED", "the call needs a finished calibration"},
    {RC_NOT_VALIDATED, "RC_NOT_VALIDATED", "the call needs a finished validation"},
    {RC_SERVER_NOT_STARTED, "RC_SERVER_NOT_STARTED",
     "no tracking server answered at the server address (this computer's); a server "
     "application is installed here but not running"},
    {RC_SERVER_NOT_RESPONDING, "RC_SERVER_NOT_RESPONDING",
     "no tracking server answered at the server address (this computer's), although a server "
     "application runs here"},
    {RC_WRONG_DEVICE, "RC_WRONG_DEVICE",
     "the connected tracker's kind does not support the call (or no tracker is known)"},
    {RC_WRONG_PARAMETER, "RC_WRONG_PARAMETER",
     "an argument is out of range, null, or not of the form the call takes"},
    {RC_WRONG_CALIBRATION_METHOD, "RC_WRONG_CALIBRATION_METHOD",
     "the calibration method (number of points) is not available for the connected tracker"},
    {RC_CREATE_SOCKET, "RC_CREATE_SOCKET", "a UDP socket could not be created"},
    {RC_CONNECT_SOCKET, "RC_CONNECT_SOCKET",
     "the socket to the server address could not be set up"},
    {RC_BIND_SOCKET, "RC_BIND_SOCKET",
     "the library could not receive on the listen address: the port is in use, or the "
     "address is not one of this computer's"},
    {RC_CLOSE_SOCKET, "RC_CLOSE_SOCKET", "a socket could not be closed"},
    {RC_RESPONSE_TIMEOUT, "RC_RESPONSE_TIMEOUT",
     "the server did not answer in time, not even to a second try (a start of recording goes "
     "unanswered while the recorder holds a stopped recording not yet saved or cleared)"},
    {RC_SERVER_VERSION_TOO_OLD, "RC_SERVER_VERSION_TOO_OLD",
     "the server's version is older than the call needs"},
    {RC_LOG_NOT_OPENED, "RC_LOG_NOT_OPENED",
     "no log file is open, or the log file could not be opened"},
    {RC_SEND_FAILED, "RC_SEND_FAILED", "a command could not be sent to the server"},
    {RC_RECORDING_EMPTY, "RC_RECORDING_EMPTY", "the server's recorder holds no recording"},
    {RC_RECORDING_RUNNING, "RC_RECORDING_RUNNING", "the server's recorder is recording"},
    {RC_RECORDING_STOPPED, "RC_RECORDING_STOPPED",
     "the server's recorder holds a stopped recording not yet saved or cleared"},
    {RC_RECORDER_NOT_READY, "RC_RECORDER_NOT_READY", "the server's recorder is not ready"},
    {RC_NO_SERVER_INSTALLED, "RC_NO_SERVER_INSTALLED",
     "no tracking server answered at the server address (this computer's), and no server "
     "application is installed here (from tr_Start: the application asked for is not "
     "installed)"},
    {RC_PORT_CHECK_FAILED, "RC_PORT_CHECK_FAILED",
     "the camera's USB port check gave an unknown answer"},
    {RC_PORT_CHECK_ANSWER_1, "RC_PORT_CHECK_ANSWER_1", "the camera's USB port check answered 1"},
    {RC_PORT_CHECK_ANSWER_3, "RC_PORT_CHECK_ANSWER_3", "the camera's USB port check answered 3"},
    {RC_PORT_NOT_OPENED, "RC_PORT_NOT_OPENED",
     "the trigger output port could not be opened or written: the trigger byte reaches no port "
     "(the log says why, under mask 1)"},
    {RC_AOI_LIST_ERROR, "RC_AOI_LIST_ERROR",
     "changing or walking the list of areas of interest failed"},
    {RC_LOCAL_RECORDING_RUNNING, "RC_LOCAL_RECORDING_RUNNING",
     "a local recording runs already: stop it before starting another"},
    {RC_LOCAL_RECORDING_NOT_WRITTEN, "RC_LOCAL_RECORDING_NOT_WRITTEN",
     "a file of the local recording could not be created or written: the folder is not "
     "writable, the disk is full, or the recording's files exist already (see the log)"},
    {RC_LSL_NOT_AVAILABLE, "RC_LSL_NOT_AVAILABLE",
     "the Lab Streaming Layer outlet could not start: liblsl cannot be loaded (install it or "
     "name it in TIRAVO_LSL_LIBRARY) or it refused a stream (the log says why, under mask 1)"},
    {RC_WAIT_FAILED, "RC_WAIT_FAILED", "waiting on an internal event of the library failed"},
};

// The start line every export writes; a failure to log changes nothing.
void LogStart(const char* name) noexcept {
  // An exception leaving a noexcept function ends the process, so it is dropped here and the
  // lookup still runs. The two exports cannot use GuardedCall for this: it turns its int failure
  // code into the result type with static_cast, which does not compile for a const char* result.
  try {
    // Returns early when the exported-calls mask is off; otherwise it builds a std::string, which
    // can throw when memory runs out.
    LogApiStart(name);
  } catch (...) {
  }
}

}  // namespace

// Can be noexcept because it only compares integers and allocates nothing. The reference always
// points to a static entry, so the exports may hand out its name and meaning after the call has
// returned.
const ResultCodeText& FindResultCodeText(int code) noexcept {
  // Iterating a plain array gives pointers, hence the const auto*. The search is linear and stops
  // at the first row whose code is equal.
  const auto* found = std::find_if(std::begin(kTexts), std::end(kTexts),
                                   [code](const ResultCodeText& t) { return t.code == code; });
  // The end pointer marks a miss and must not be dereferenced, so it is tested first. Both
  // branches name objects of the same const type, so the expression refers to the entry itself;
  // with a copy, the function would return a reference to a temporary.
  return found != std::end(kTexts) ? *found : kUnknown;
}

}  // namespace tiravo

using namespace tiravo;

extern "C" {

// The start line comes first, also for a code that turns out to be unknown. The result is never
// null and points to a string literal, so the caller must not free or change it.
TR_EXPORT const char* TR_API tr_GetResultCodeName(int code) {
  LogStart("tr_GetResultCodeName");
  return FindResultCodeText(code).name;
}

// Works as tr_GetResultCodeName does, with the other text of the same entry, so name and meaning
// for one code always match.
TR_EXPORT const char* TR_API tr_GetResultCodeText(int code) {
  LogStart("tr_GetResultCodeText");
  return FindResultCodeText(code).meaning;
}

}  // extern "C"
