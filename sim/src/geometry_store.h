// The geometry store of screen-mounted (LYN) trackers: the engine component
// behind "ET_SRP". It owns the profiles of both operation modes, answers
// every geometry request, gives the calibration its points, and keeps the
// profiles in a file of the data folder so that they survive a restart.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "calibration_layout.h"
#include "command_words.h"
#include "device.h"
#include "geometry_profiles.h"

namespace tiravo::sim {

// The longest "LIST" reply: a UDP payload that an Ethernet frame carries
// unfragmented (1500 bytes less the IP and UDP headers). A longer list goes
// out in several replies.
inline constexpr std::size_t kMaxListReplyBytes = 1472;

class GeometryStore {
 public:
  using Replies = std::vector<std::string>;

  // What the store reads of the engine's shared state; the engine outlives it.
  struct Links {
    const DeviceIdentity& device;
    const double& screenWidth;  // the screen area "ET_CSZ" announced
    const double& screenHeight;
    // The operation mode a test set instead of the device's own; none: the device's.
    const std::optional<OperationMode>& operationMode;
    std::function<void(std::string_view)> log;  // may be empty
  };

  // Loads the profiles kept in `folder` (none: the defaults, kept in memory only).
  GeometryStore(Links links, std::filesystem::path folder);

  // The command words it handles, for the engine's word table.
  static std::span<const CommandWord<GeometryStore>> words();
  // "ET_SRP" and its request; answered for LYN trackers only.
  void handle(std::string_view arguments, Replies& replies);

  // The points of a `count` point calibration (2, 5, 9 or 13; else none)
  // of the selected profile of the operation mode in force.
  std::vector<Point> calibrationPoints(int count) const;

  // The device's own mode unless a test switched it.
  OperationMode operationMode() const;

  // Uses the store kept in another data folder from now on.
  void useFolder(std::filesystem::path folder);

 private:
  void list(Replies& replies) const;
  void get(std::string_view rest, Replies& replies) const;
  void getSelected(Replies& replies) const;
  void set(std::string_view rest, Replies& replies);
  void select(std::string_view rest, Replies& replies);
  void remove(std::string_view rest, Replies& replies);
  void getPoints(std::string_view rest, Replies& replies) const;
  void changePoints(std::string_view request, std::string_view rest, Replies& replies);

  ProfileTable& table() { return profiles_.of(operationMode()); }
  const ProfileTable& table() const { return profiles_.of(operationMode()); }
  // "ET_SRP <mode> <request>", the start of every reply.
  std::string replyStart(std::string_view request) const;
  // How a reply names a profile: the number of a monitor-integrated
  // geometry, the encoded name of a stand-alone one.
  std::string replyReference(const GeometryProfile& profile) const;
  void load();
  void save();
  void log(std::string_view line) const;

  Links links_;
  std::filesystem::path folder_;
  GeometryProfiles profiles_;
};

}  // namespace tiravo::sim
