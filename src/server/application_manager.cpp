/*
 * Finds which server programs are installed and which are running, starts one by its application
 * number, and answers two questions asked around a connection: whether an address is this
 * computer's, and whether the camera's USB port is suitable. The two program lists are snapshots,
 * filled by RefreshApplications and guarded by lock_ together with the program folder. Starting a
 * program searches the stored installed list, so a refresh has to come first; only the Varnel
 * server can also be found without one, through the registry.
 */
#include "server/application_manager.h"

#include <array>
#include <exception>
#include <mutex>

#include "TiravoAPI.h"
#include "link/link_module.h"
#include "log/api_logger.h"
#include "platform/host_addresses.h"
#include "platform/processes.h"
#include "platform/program_files.h"
#include "platform/registry.h"
#include "platform/udp.h"
#include "server/server_module.h"

namespace tiravo {
namespace {

// Where the server programs are installed, relative to the program folder,
// in the order they are searched.
constexpr std::array<std::string_view, 6> kInstallFolders = {
    "Korvald/Tiravo/",     "Korvald/TiravoOEM/", "Korvald/TiravoLYNm/",
    "Korvald/Tiravo OEM/", "Korvald/TiravoNOX/", "Brightmere/Lumora/"};

// The server programs, indexed by the application number of tr_Start.
constexpr std::array<std::string_view, 3> kServerFileNames = {"Tiravo.exe", "Varnel-Server.exe",
                                                              "TiravoNX-Server.exe"};

constexpr std::string_view kVarnelRegistryKey = "Software\\Varnel-Server";
constexpr std::string_view kVarnelPathValue = "Varnel-Server-Path";
constexpr std::string_view kVarnelDeviceValue = "Varnel-Device";
// The Varnel server of a Lumora device gets its addresses and ports on the
// command line.
constexpr std::string_view kLumoraDeviceWord = "Lumora";
constexpr std::string_view kLumoraParameters = "127.0.0.1 25780 127.0.0.1 25781";

// A process runs `fileName` when its program's base name is that name, or its
// short form: the first six characters followed by "~1.exe".
bool IsProcessOf(std::string_view processName, std::string_view fileName) {
  // Names are compared case-sensitively. The short form of "Varnel-Server.exe" is "Varnel~1.exe",
  // 6 + 6 = 12 characters; the size is tested first because substr(6) throws on a name shorter
  // than six.
  if (processName == fileName) return true;
  constexpr std::string_view kShortSuffix = "~1.exe";
  return processName.size() == 6 + kShortSuffix.size() &&
         processName.substr(0, 6) == fileName.substr(0, 6) && processName.substr(6) == kShortSuffix;
}

// A value that cannot be read comes back as empty text, so callers handle absent and empty alike.
std::string RegistryText(std::string_view valueName) {
  return platform::ReadRegistryValue(kVarnelRegistryKey, valueName).value_or(std::string());
}

}  // namespace

void LogStartServerLine(std::string_view text) {
  ApiLogger& logger = Logger();
  logger.LogCategoryPrefixed(logger.categories().startServer, "DEBUG_START_TIRAVO: ", text);
}

// Only the folder is read here; both lists stay empty until the first RefreshApplications.
ApplicationManager::ApplicationManager() : programFolder_(platform::ProgramFilesFolder()) {}

void ApplicationManager::RefreshApplications() {
  // Held across both scans, so a reader never sees a list half filled. The two Store methods and
  // the request builders take no lock themselves and rely on their caller holding it.
  std::lock_guard<platform::CriticalSection> hold(lock_);
  programFolder_ = platform::ProgramFilesFolder();
  StoreExistingApplications();
  StoreRunningApplications();
}

void ApplicationManager::StoreExistingApplications() {
  installed_.clear();
  // Folders form the outer loop, so entries keep the search order and a program present in two
  // folders is listed twice, the earlier folder first.
  for (std::string_view folder : kInstallFolders) {
    for (std::string_view fileName : kServerFileNames) {
      std::string path = programFolder_ + "/";
      path.append(folder).append(fileName);
      if (platform::IsReadableFile(path)) {
        installed_.push_back({std::string(fileName), std::string(folder)});
      }
    }
  }
}

void ApplicationManager::StoreRunningApplications() {
  // Cleared before the process query, so a query that throws leaves an empty list rather than the
  // previous refresh's names.
  running_.clear();
  try {
    const std::vector<std::string> processes = platform::RunningProcessNames();
    for (std::string_view fileName : kServerFileNames) {
      for (const std::string& process : processes) {
        if (IsProcessOf(process, fileName)) {
          running_.emplace_back(fileName);
          // One match is enough: several processes of the same program give one entry.
          break;
        }
      }
    }
  } catch (const std::exception& failure) {
    Logger().LogMaskPrefixed(log_mask::kErrors,
                             "Exception during StoreRunningApplications: ", failure.what());
  }
}

bool ApplicationManager::IsServerApplicationInstalled() const {
  std::lock_guard<platform::CriticalSection> hold(lock_);
  return !installed_.empty();
}

bool ApplicationManager::IsServerApplicationRunning() const {
  std::lock_guard<platform::CriticalSection> hold(lock_);
  return !running_.empty();
}

// Returns a copy, which the caller can walk after the lock is released while another thread
// refreshes.
std::vector<InstalledApplication> ApplicationManager::InstalledApplications() const {
  std::lock_guard<platform::CriticalSection> hold(lock_);
  return installed_;
}

std::vector<std::string> ApplicationManager::RunningApplications() const {
  std::lock_guard<platform::CriticalSection> hold(lock_);
  return running_;
}

bool ApplicationManager::IsLocalAddress(const char* address) const {
  if (address == nullptr) return false;
  const platform::Ipv4Address wanted = platform::ParseIpv4(address);
  const platform::Ipv4Address loopback = platform::ParseIpv4("127.0.0.1");
  for (platform::Ipv4Address local : platform::LocalIpv4Addresses()) {
    LogStartServerLine("local IP address: " + platform::FormatIpv4(local));
    if (local == wanted) {
      LogStartServerLine("Try to establish connection to Local IP");
      return true;
    }
    if (wanted == loopback) {
      LogStartServerLine("Try to establish connection to Localhost");
      return true;
    }
  }
  return false;
}

int ApplicationManager::SearchCamera() const {
  Logger().LogMask(log_mask::kSteps, "Start SearchCamera Function");
  const platform::UsbPortCheckResult check =
      Module<LinkModule>().usbPortCheck.CheckForProperUsbPort();
  // No answer means the check itself did not run; the reason goes to the log, since the result
  // code is the same as for an unexpected answer such as 2.
  if (!check.answer) {
    Logger().LogMaskPrefixed(log_mask::kErrors, "USB port check could not be run: ", check.failure);
    return RC_PORT_CHECK_FAILED;
  }
  switch (*check.answer) {
    case 0:
      return RC_SUCCESS;
    case 1:
      return RC_PORT_CHECK_ANSWER_1;
    case 3:
      return RC_PORT_CHECK_ANSWER_3;
    default:
      return RC_PORT_CHECK_FAILED;
  }
}

std::optional<platform::ProgramStartRequest> ApplicationManager::InstalledStartRequest(
    std::string_view fileName) const {
  // The first match wins, which is the one from the earliest install folder. Its parameters stay
  // empty.
  for (const InstalledApplication& entry : installed_) {
    if (entry.fileName == fileName) {
      return platform::ProgramStartRequest{
          programFolder_ + "/" + entry.installFolder, entry.fileName, {}};
    }
  }
  return std::nullopt;
}

// The Varnel server where the registry says it is: the folder is the path
// before the file name, without the separator that ends it.
std::optional<platform::ProgramStartRequest> ApplicationManager::RegistryStartRequest() const {
  const std::string_view fileName = kServerFileNames[kVarnelServerApplication];
  const std::string path = RegistryText(kVarnelPathValue);
  const size_t position = path.find(fileName);
  // Position 0 must be excluded before the subtraction below: 0 - 1 wraps to the largest size_t,
  // and substr would return the whole path as the folder.
  if (position == std::string::npos || position == 0) return std::nullopt;
  // For "C:/V/Varnel-Server.exe" the name is found at 5, so the first 4 characters, "C:/V", are
  // the folder.
  std::string directory = path.substr(0, position - 1);
  // No folder before the name ("/Varnel-Server.exe"): nothing to start from.
  if (directory.empty()) return std::nullopt;
  const bool lumora = RegistryText(kVarnelDeviceValue).find(kLumoraDeviceWord) != std::string::npos;
  return platform::ProgramStartRequest{std::move(directory), std::string(fileName),
                                       lumora ? std::string(kLumoraParameters) : std::string()};
}

std::optional<platform::ProgramStartRequest> ApplicationManager::StartRequest(
    int application) const {
  if (application < 0 || application >= static_cast<int>(kServerFileNames.size())) {
    return std::nullopt;
  }
  if (application == kVarnelServerApplication) {
    // A usable registry entry takes precedence; without one the Varnel server is looked up in the
    // install folders like the others.
    if (auto request = RegistryStartRequest()) return request;
  }
  return InstalledStartRequest(kServerFileNames[static_cast<size_t>(application)]);
}

int ApplicationManager::StartApplication(int application) const {
  std::optional<platform::ProgramStartRequest> request;
  {
    // The lock covers only building the request, which owns its strings, so a slow program start
    // does not block readers or a refresh.
    std::lock_guard<platform::CriticalSection> hold(lock_);
    request = StartRequest(application);
  }
  // Nothing found for this application: nothing is started.
  if (!request) return RC_NO_SERVER_INSTALLED;
  const platform::ProgramStartResult result = platform::StartProgram(*request);
  // A failed start returns the same code as a program that was not found; only the log line tells
  // them apart.
  if (!result.started) {
    Logger().LogMaskPrefixed(log_mask::kErrors,
                             "Server application could not be started: ", result.failure);
    return RC_NO_SERVER_INSTALLED;
  }
  return RC_SUCCESS;
}

ApplicationManager& Applications() { return Module<ServerModule>().applications; }

}  // namespace tiravo
