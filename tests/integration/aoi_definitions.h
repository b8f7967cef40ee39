// AOI definitions built from a few values, the remarks they give, and the
// address of LPT1: for the AOI tests on every system.
#pragma once

#include <cstring>
#include <string>

#include "TiravoAPI.h"

namespace tiravo::test {

inline constexpr int kLpt1 = 0x378;

struct AoiSpec {
  const char* name;
  int x1, x2, y1, y2;
  int outputValue;
  char eye = 'l';
  int fixationHit = 0;
  const char* group = "";
  const char* message = "msg";
  int enabled = 1;
};

inline AoiDefinitionStruct Definition(const AoiSpec& spec) {
  AoiDefinitionStruct aoi{};
  aoi.enabled = spec.enabled;
  std::strncpy(aoi.aoiName, spec.name, sizeof aoi.aoiName - 1);
  std::strncpy(aoi.aoiGroup, spec.group, sizeof aoi.aoiGroup - 1);
  aoi.position = {spec.x1, spec.x2, spec.y1, spec.y2};
  aoi.fixationHit = spec.fixationHit;
  aoi.outputValue = spec.outputValue;
  std::strncpy(aoi.outputMessage, spec.message, sizeof aoi.outputMessage - 1);
  aoi.eye = spec.eye;
  return aoi;
}

inline int DefineAoi(const AoiSpec& spec) {
  AoiDefinitionStruct aoi = Definition(spec);
  return tr_DefineAOI(&aoi);
}

// The remark command as the server receives it.
inline std::string Remark(const std::string& opening, const std::string& name,
                          const std::string& message = "msg") {
  return "ET_REM \"" + opening + " AOI " + name + " - Message: " + message + "\"";
}

}  // namespace tiravo::test
