// The functions of liblsl (the Lab Streaming Layer library) that the outlet
// uses, found in the library at run time: this library neither includes
// liblsl's headers nor links it, so a computer without it runs as before.
// The signatures are those of liblsl's C interface (lsl_c.h, version 1.16),
// which its releases keep; handles are opaque pointers.
//
// The library to load is TIRAVO_LSL_LIBRARY, read until a load succeeded;
// by default "liblsl.so", then "liblsl.so.2" (Linux: the names of its
// release packages and source install, found on the loader's search path)
// or "lsl.dll" (Windows: the DLL search path). Once loaded it stays loaded
// until the process ends: liblsl keeps threads of its own once used.
#pragma once

#include <cstdint>
#include <string>

#include "platform/loadable_library.h"

namespace tiravo {

// liblsl's channel formats (lsl_channel_format_t).
inline constexpr std::int32_t kLslDouble64 = 2;
inline constexpr std::int32_t kLslString = 3;
// A stream without a regular rate (LSL_IRREGULAR_RATE).
inline constexpr double kLslIrregularRate = 0.0;

// liblsl's exports are plain C functions with the platform's default calling
// convention (cdecl on 32-bit Windows).
struct LslFunctions {
  using Handle = void*;
  std::int32_t (*libraryVersion)() = nullptr;
  double (*localClock)() = nullptr;
  Handle (*createStreaminfo)(const char* name, const char* type, std::int32_t channelCount,
                             double nominalRate, std::int32_t channelFormat,
                             const char* sourceId) = nullptr;
  void (*destroyStreaminfo)(Handle info) = nullptr;
  Handle (*getDesc)(Handle info) = nullptr;
  Handle (*appendChild)(Handle element, const char* name) = nullptr;
  Handle (*appendChildValue)(Handle element, const char* name, const char* value) = nullptr;
  Handle (*createOutlet)(Handle info, std::int32_t chunkSize, std::int32_t maxBuffered) = nullptr;
  void (*destroyOutlet)(Handle outlet) = nullptr;
  std::int32_t (*pushSampleDtp)(Handle outlet, const double* data, double timestamp,
                                std::int32_t pushthrough) = nullptr;
  std::int32_t (*pushSampleStrtp)(Handle outlet, const char** data, double timestamp,
                                  std::int32_t pushthrough) = nullptr;
  const char* (*lastError)() = nullptr;
  Handle (*getInfo)(Handle outlet) = nullptr;
  char* (*getXml)(Handle info) = nullptr;
  void (*destroyString)(char* text) = nullptr;
  std::int32_t (*haveConsumers)(Handle outlet) = nullptr;
};

// The loaded liblsl with its functions, loaded by the outlet's start.
// Any thread holding the outlet's control lock.
class LslLibrary {
 public:
  // Loads the configured library unless one is loaded already, and finds
  // every function above. False, with the reason in
  // `failure`, when the library or one of its functions is missing; nothing
  // stays loaded then.
  bool Load(std::string& failure);
  const LslFunctions& functions() const { return functions_; }
  // The name the library was loaded from.
  const std::string& name() const { return name_; }

 private:
  bool LoadFrom(const std::string& name, std::string& failure);

  LslFunctions functions_;
  bool loaded_ = false;
  std::string name_;
};

}  // namespace tiravo
