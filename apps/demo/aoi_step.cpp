/*
 * Chooses where the trigger byte goes, defines the area that drives it, and reads the byte back
 * from a plain-file port. ChooseTriggerPort hands its choice over through the environment, so it
 * runs before DefineAoi sets the port. EnableAoi and DisableAoi find the area by the name it was
 * defined with.
 */
#include "aoi_step.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "TiravoAPI.h"

namespace tiravo::demo {

std::optional<std::filesystem::path> ChooseTriggerPort(const std::filesystem::path& folder,
                                                       std::string& error) {
  // An empty variable counts as unset.
  if (const char* given = std::getenv("TIRAVO_PORT_DEVICE"); given != nullptr && *given != '\0') {
    return std::filesystem::path(given);
  }
  const std::filesystem::path file = folder / "trigger-port";
  std::error_code ignored;
  // A file from an earlier run keeps its bytes, since opening it here would truncate it.
  if (!std::filesystem::exists(file, ignored)) {
    // The library writes into the file but does not create it.
    std::ofstream create(file, std::ios::binary);
    if (!create) {
      error = "cannot create the trigger port file " + file.string() +
              "\n  try: choose another folder with --data-dir";
      return std::nullopt;
    }
  }
  // Overwriting matters when the variable is set but empty.
  setenv("TIRAVO_PORT_DEVICE", file.c_str(), 1);
  return file;
}

ScreenRect AoiRectangle(int width, int height) {
  // For 1920 x 1080 this is x 640 to 1280, y 360 to 720.
  return {width / 3, height / 3, 2 * width / 3, 2 * height / 3};
}

bool DefineAoi(int width, int height, const CallCheck& check) {
  const ScreenRect rectangle = AoiRectangle(width, height);
  AoiDefinitionStruct aoi{};
  aoi.enabled = 0;
  std::snprintf(aoi.aoiName, sizeof aoi.aoiName, "%s", kAoiName);
  std::snprintf(aoi.aoiGroup, sizeof aoi.aoiGroup, "%s", "tiravo-demo");
  aoi.position = {rectangle.left, rectangle.right, rectangle.top, rectangle.bottom};
  aoi.fixationHit = 0;
  aoi.outputValue = kAoiTriggerBit;
  std::snprintf(aoi.outputMessage, sizeof aoi.outputMessage, "%s",
                "tiravo-demo: gaze in AOI centre");
  aoi.eye = 'l';
  if (!check("tr_DefineAOI", tr_DefineAOI(&aoi))) return false;
  if (!check("tr_DefineAOIPort", tr_DefineAOIPort(kTriggerPortAddress))) return false;
  std::printf(
      "AOI \"%s\": x %d..%d, y %d..%d, left eye; trigger byte 0x%02X on the port at 0x%X while "
      "the gaze is inside, a remark in the recording at each entry and exit\n",
      kAoiName, aoi.position.x1, aoi.position.x2, aoi.position.y1, aoi.position.y2, kAoiTriggerBit,
      kTriggerPortAddress);
  return true;
}

bool EnableAoi(const CallCheck& check) { return check("tr_EnableAOI", tr_EnableAOI(kAoiName)); }

bool DisableAoi(const CallCheck& check) { return check("tr_DisableAOI", tr_DisableAOI(kAoiName)); }

std::optional<int> ReadPortFileByte(const std::filesystem::path& device) {
  std::error_code ignored;
  if (!std::filesystem::is_regular_file(device, ignored)) return std::nullopt;
  std::ifstream file(device, std::ios::binary);
  // The address serves as the offset, so a file under 889 bytes, such as a newly created empty
  // one, gives nothing.
  file.seekg(kTriggerPortAddress);
  char byte = 0;
  if (!file.get(byte)) return std::nullopt;
  // Without the cast, 0xFF could come back as -1 where char is signed.
  return static_cast<unsigned char>(byte);
}

}  // namespace tiravo::demo
