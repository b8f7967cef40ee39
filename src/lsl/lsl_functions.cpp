/*
 * Loads the LSL library at run time and collects its functions in a table of pointers. Load tries
 * the candidate names in order and LoadFrom accepts a library only if every function in its list
 * is found. The members are set after that, so a failed attempt leaves them as they were and the
 * next name can be tried.
 */
#include "lsl/lsl_functions.h"

#include <cstdlib>
#include <vector>

namespace tiravo {
namespace {

// A name set in the environment is the only one tried, with no fall back to the usual ones, so a
// wrong setting shows up as a failure. An empty variable counts as unset.
std::vector<std::string> CandidateNames() {
  const char* configured = std::getenv("TIRAVO_LSL_LIBRARY");
  if (configured != nullptr && configured[0] != '\0') return {configured};
#ifdef _WIN32
  return {"lsl.dll"};
#else
  return {"liblsl.so", "liblsl.so.2"};
#endif
}

// Finds `name` in `library` and stores it in `function`; false when missing.
template <typename Function>
bool Find(const platform::LoadableLibrary& library, const char* name, Function& function,
          std::string& failure) {
  std::string reason;
  void* symbol = library.Symbol(name, reason);
  // The pointer is stored even when it is null, so `function` may be used only after a true
  // result.
  function = reinterpret_cast<Function>(symbol);
  if (symbol == nullptr) failure = std::string(name) + " not found (" + reason + ")";
  return symbol != nullptr;
}

}  // namespace

// Once loaded, later calls return at once and do not read the environment again. If all names
// fail, `failure` holds their reasons in the order tried, joined by "; ". On success it is left
// untouched.
bool LslLibrary::Load(std::string& failure) {
  if (loaded_) return true;
  std::string reasons;
  for (const std::string& name : CandidateNames()) {
    std::string reason;
    if (LoadFrom(name, reason)) return true;
    if (!reasons.empty()) reasons += "; ";
    reasons += reason;
  }
  failure = reasons;
  return false;
}

bool LslLibrary::LoadFrom(const std::string& name, std::string& failure) {
  platform::LoadableLibrary library;
  if (!library.Load(name, failure)) return false;
  LslFunctions found;
  // The chain stops at the first function not found, so `failure` names that one only.
  const bool complete = Find(library, "lsl_library_version", found.libraryVersion, failure) &&
                        Find(library, "lsl_local_clock", found.localClock, failure) &&
                        Find(library, "lsl_create_streaminfo", found.createStreaminfo, failure) &&
                        Find(library, "lsl_destroy_streaminfo", found.destroyStreaminfo, failure) &&
                        Find(library, "lsl_get_desc", found.getDesc, failure) &&
                        Find(library, "lsl_append_child", found.appendChild, failure) &&
                        Find(library, "lsl_append_child_value", found.appendChildValue, failure) &&
                        Find(library, "lsl_create_outlet", found.createOutlet, failure) &&
                        Find(library, "lsl_destroy_outlet", found.destroyOutlet, failure) &&
                        Find(library, "lsl_push_sample_dtp", found.pushSampleDtp, failure) &&
                        Find(library, "lsl_push_sample_strtp", found.pushSampleStrtp, failure) &&
                        Find(library, "lsl_last_error", found.lastError, failure) &&
                        Find(library, "lsl_get_info", found.getInfo, failure) &&
                        Find(library, "lsl_get_xml", found.getXml, failure) &&
                        Find(library, "lsl_destroy_string", found.destroyString, failure) &&
                        Find(library, "lsl_have_consumers", found.haveConsumers, failure);
  if (!complete) return false;  // `library` unloads it
  // Has to come before `library` goes out of scope: unloading it then would leave the pointers
  // copied into functions_ aimed at code that is gone.
  library.KeepUntilExit();
  functions_ = found;
  name_ = name;
  loaded_ = true;
  return true;
}

}  // namespace tiravo
