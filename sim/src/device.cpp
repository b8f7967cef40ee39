/*
 * Derives the tracker's reply words, camera size, head box and operation mode from its kind and
 * sub-kind alone. Nothing is stored, so a changed identity shows in the next call.
 */
#include "device.h"

namespace tiravo::sim {

std::string_view DeviceIdentity::replyWords() const {
  switch (kind) {
    case DeviceKind::Lyn:
      switch (subKind) {
        case LynSubKind::Plain:
          return "LYN";
        case LynSubKind::FireWire:
          return "LYN FireWire";
        case LynSubKind::Usb:
          return "LYN USB";
      }
      // Reached only if subKind holds a value outside its enumerators; the reply then falls back
      // to the plain name.
      return "LYN";
    case DeviceKind::LynOem:
      return "LYN OEM";
    case DeviceKind::Quova:
      return "Quova";
    case DeviceKind::Mri:
      return "MRI";
    case DeviceKind::Meg:
      return "MEG";
    case DeviceKind::Orm:
      return "ORM";
    case DeviceKind::Nox:
      return "NOX";
    case DeviceKind::Custom:
      return "Custom";
    case DeviceKind::Unknown:
      return "Unknown";
  }
  return "Unknown";
}

int DeviceIdentity::cameraWidth() const {
  // The sub-kind counts only for Lyn itself: a LynOem marked FireWire still gets 1280 by 1024.
  // Keep this condition the same as in cameraHeight, or the two sizes stop matching.
  return kind == DeviceKind::Lyn && subKind == LynSubKind::FireWire ? 1388 : 1280;
}

int DeviceIdentity::cameraHeight() const {
  return kind == DeviceKind::Lyn && subKind == LynSubKind::FireWire ? 1038 : 1024;
}

std::array<double, 4> DeviceIdentity::headBoxDistances() const {
  if (kind == DeviceKind::Lyn && subKind == LynSubKind::FireWire) return {620, 645, 725, 750};
  return {570, 600, 720, 757.9};
}

OperationMode DeviceIdentity::operationMode() const {
  return kind == DeviceKind::LynOem ? OperationMode::MonitorIntegrated : OperationMode::StandAlone;
}

}  // namespace tiravo::sim
