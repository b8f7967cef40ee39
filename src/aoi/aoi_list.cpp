#include "aoi/aoi_list.h"

#include <cstring>

#include "aoi/aoi_module.h"
#include "link/command_formats.h"

namespace tiravo {
namespace {

// The text of a fixed field, up to its first zero or its end.
std::string FieldText(const char (&field)[kAoiTextField]) {
  return std::string(field, strnlen(field, kAoiTextField));
}

}  // namespace

AoiList& Aois() { return Module<AoiModule>().aois; }

std::optional<AoiEntry> MakeAoiEntry(const AoiDefinitionStruct& definition) {
  if (definition.enabled != 0 && definition.enabled != 1) return std::nullopt;
  if (definition.fixationHit != 0 && definition.fixationHit != 1) return std::nullopt;
  if (definition.outputValue < 0) return std::nullopt;
  AoiEntry aoi;
  aoi.aoiName = FieldText(definition.aoiName);
  aoi.aoiGroup = FieldText(definition.aoiGroup);
  aoi.outputMessage = FieldText(definition.outputMessage);
  // Name and message go into quoted remarks, which a line break or a quote
  // would end early; the group is never sent and may hold anything.
  for (const std::string& text : {aoi.aoiName, aoi.outputMessage}) {
    if (!commands::IsSafeCommandText(text)) return std::nullopt;
  }
  aoi.enabled = definition.enabled;
  aoi.x1 = definition.position.x1;
  aoi.x2 = definition.position.x2;
  aoi.y1 = definition.position.y1;
  aoi.y2 = definition.position.y2;
  aoi.fixationHit = definition.fixationHit;
  aoi.eye = definition.eye;
  aoi.outputValue = definition.outputValue;
  return aoi;
}

bool SettleAoiState(AoiEntry& aoi, bool inside, std::int64_t time, std::int64_t dwell) {
  const int side = inside ? 1 : 0;
  if (aoi.isInside == side) {
    aoi.runStart = AoiEntry::kNoRun;
    return false;
  }
  if (aoi.runStart == AoiEntry::kNoRun) aoi.runStart = time;
  // A sample older than the run's first (sent out of order) does not end it.
  if (dwell > 0 && time - aoi.runStart < dwell) return false;
  aoi.isInside = side;
  aoi.runStart = AoiEntry::kNoRun;
  return true;
}

}  // namespace tiravo
