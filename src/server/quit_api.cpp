// tr_Quit: asks a connected server application to end, then disconnects.
#include "TiravoAPI.h"
#include "api/api_guard.h"
#include "link/command_formats.h"
#include "link/reply_waits.h"
#include "link/transport.h"
#include "state/library_state.h"
#include "state/upward_calls.h"

using namespace tiravo;

extern "C" TR_EXPORT int TR_API tr_Quit(void) {
  return GuardedCall({"tr_Quit", RC_NOT_CONNECTED}, []() -> int {
    if (!State().connection.IsConnected()) return RC_NOT_CONNECTED;
    if (!IsVersionHigherOrEqualThan("2.8.7")) return RC_SERVER_VERSION_TOO_OLD;
    SendRawCommand(commands::Quit());  // the server may be gone before it could answer
    if (int (*disconnect)() = Upward().disconnect) disconnect();
    return RC_SUCCESS;
  });
}
