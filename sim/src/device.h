// What the simulated tracker is: the words it names itself with, its camera,
// its head box and the sample fields it records.
#pragma once

#include <array>
#include <string_view>

#include "tiravo/sim/types.h"

namespace tiravo::sim {

struct DeviceIdentity {
  DeviceKind kind = DeviceKind::Lyn;
  LynSubKind subKind = LynSubKind::Usb;

  bool isLyn() const { return kind == DeviceKind::Lyn || kind == DeviceKind::LynOem; }
  bool hasSceneCamera() const { return kind == DeviceKind::Orm || kind == DeviceKind::Nox; }
  bool hasPlaneNumber() const { return hasSceneCamera(); }
  // The words of the device reply ("LYN USB"); free of dots and of "ser",
  // by which a client tells the version and serial replies apart.
  std::string_view replyWords() const;
  // Eye camera size in pixels.
  int cameraWidth() const;
  int cameraHeight() const;
  // Distance limits of the head box in millimetres: near outer, near inner,
  // far inner, far outer.
  std::array<double, 4> headBoxDistances() const;
  // Geometry set-up: monitor-integrated for an OEM tracker, else stand-alone.
  OperationMode operationMode() const;
};

}  // namespace tiravo::sim
