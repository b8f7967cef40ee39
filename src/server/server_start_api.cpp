// tr_Start: starts a tracking server application on this computer.
#include "TiravoAPI.h"
#include "api/api_guard.h"
#include "log/api_logger.h"
#include "server/application_manager.h"
#include "state/library_state.h"

using namespace tiravo;

namespace {

int StartTiravoLocal(int application) {
  LogStartServerLine("Start StartTiravoLocal Function");
  ApplicationManager& applications = Applications();
  // The Varnel server is only started when its camera is properly connected.
  if (application == kVarnelServerApplication) {
    const int camera = applications.SearchCamera();
    if (camera != RC_SUCCESS) return camera;
  }
  applications.RefreshApplications();
  if (!applications.IsServerApplicationInstalled()) return RC_NO_SERVER_INSTALLED;
  return applications.StartApplication(application);
}

}  // namespace

extern "C" {

TR_EXPORT int TR_API tr_Start(int application) {
  return GuardedCall({"tr_Start", RC_NO_SERVER_INSTALLED}, [&]() -> int {
    LogStartServerLine("Start tr_Start Function");
    if (State().connection.IsConnected()) return RC_SUCCESS;
    return StartTiravoLocal(application);
  });
}

}  // extern "C"
