// The exported logging functions: tr_SetLogger opens the log file, tr_Log
// writes a caller's line or runs an internal command.
#include "TiravoAPI.h"
#include "api/api_guard.h"
#include "link/internal_commands.h"
#include "log/api_logger.h"

using namespace tiravo;

extern "C" {

TR_EXPORT int TR_API tr_SetLogger(int logLevel, const char* fileName) {
  return GuardedCall({"tr_SetLogger", RC_LOG_NOT_OPENED}, [&]() -> int {
    if (logLevel < kMinLogLevel || logLevel > kMaxLogLevel) return RC_WRONG_PARAMETER;
    if (fileName == nullptr) return RC_WRONG_PARAMETER;
    if (fileName[0] == '\0') return RC_NO_VALID_DATA;
    return Logger().Open(logLevel, fileName);
  });
}

TR_EXPORT int TR_API tr_Log(const char* message) {
  return GuardedCall({"tr_Log", RC_LOG_NOT_OPENED}, [&]() -> int {
    if (message == nullptr) return RC_WRONG_PARAMETER;
    if (ExecuteInternalCommand(message)) return RC_SUCCESS;
    return Logger().LogAny(message);
  });
}

TR_EXPORT int TR_API Test(void) { return 42; }

}  // extern "C"
