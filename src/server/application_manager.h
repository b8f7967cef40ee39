// The server application manager: which tracking server programs are
// installed in the program folder and which are running on this computer,
// whether an address belongs to this computer, and starting a server.
//
// One instance (Applications()), used from caller threads: tr_Connect
// refreshes the lists at every connection attempt and, after a failed local
// connection, asks whether a server is running or installed; tr_Start starts
// one. A lock keeps overlapping callers from tearing the lists apart.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/program_start.h"
#include "platform/sync.h"

namespace tiravo {

// The application number of the Varnel server in tr_Start: the one located
// through the registry and started only after the camera's USB port check.
inline constexpr int kVarnelServerApplication = 1;

// A server program found in the program folder.
struct InstalledApplication {
  std::string fileName;
  std::string installFolder;  // relative to the program folder, ends with '/'

  bool operator==(const InstalledApplication&) const = default;
};

class ApplicationManager {
 public:
  ApplicationManager();

  // Rebuilds the installed list (install folders in order, and in each the
  // server file names in order) and the running list (file names in order).
  // Reads the program folder again first.
  void RefreshApplications();
  bool IsServerApplicationInstalled() const;
  bool IsServerApplicationRunning() const;
  // True when `address` (dotted IPv4 text) is an address of one of this
  // computer's interfaces; "127.0.0.1" is local as soon as this computer has
  // any IPv4 address. Writes the DEBUG_START_TIRAVO lines of the walk.
  bool IsLocalAddress(const char* address) const;

  // Runs the camera's USB port check: 1 when it answers 0, 212 for 1, 213
  // for 3, 211 for any other answer or when the check cannot be run.
  int SearchCamera() const;
  // Starts server application 0, 1 or 2 as found by the last refresh (and
  // for 1 first as named by the registry): 1 when started, 201 when it was
  // not found or could not be started.
  int StartApplication(int application) const;

  std::vector<InstalledApplication> InstalledApplications() const;
  std::vector<std::string> RunningApplications() const;

 private:
  void StoreExistingApplications();
  void StoreRunningApplications();
  std::optional<platform::ProgramStartRequest> StartRequest(int application) const;
  std::optional<platform::ProgramStartRequest> InstalledStartRequest(
      std::string_view fileName) const;
  std::optional<platform::ProgramStartRequest> RegistryStartRequest() const;

  mutable platform::CriticalSection lock_;
  std::string programFolder_;
  std::vector<InstalledApplication> installed_;
  std::vector<std::string> running_;
};

// The one application manager of the library, created when it is loaded.
ApplicationManager& Applications();

// Writes `text` with the prefix "DEBUG_START_TIRAVO: " in the start-server
// debug category.
void LogStartServerLine(std::string_view text);

}  // namespace tiravo
