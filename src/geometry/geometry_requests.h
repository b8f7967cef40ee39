// Requests about the geometry profiles of a LYN tracker. Each sends one
// "ET_SRP" command with SendAndWait (the reply's event cleared first, then
// the standard wait) and gives the failed send's code, else the wait's
// result (RC_SUCCESS when the reply came).
//
// Requests of two threads never run at once: they share the reply events
// and the geometry state, so each holds the geometry request lock. A caller
// that runs several requests in a row and reads what the earlier ones
// stored holds a GeometryRequestSequence around all of them.
//
// Profile names given here go into the commands as they are; callers refuse
// unsafe caller texts (commands::IsSafeCommandText) before.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "TiravoAPI.h"
#include "geometry/geometry_state.h"

namespace tiravo {

// Keeps the geometry requests of other threads out for its lifetime; the
// lock is recursive, so requests inside it run as one sequence.
class GeometryRequestSequence {
 public:
  GeometryRequestSequence() : lock_(Geometry().requestLock()) {}

 private:
  std::lock_guard<platform::CriticalSection> lock_;
};

// --- The selected profile and its calibration points ---------------------------
//
// `method` is the number of calibration points of the calibration set-up.

// "ET_SRP": the operation mode ("MONITOR_INTEGRATED" or "STANDALONE").
int RequestLYNOperationMode();
// "ET_SRP <operation mode> GETSELECTED": the selected profile.
int RequestLYNProfile();
// "ET_SRP <operation mode> GET <profile>": the selected profile's values.
int RequestLYNConfiguration();
// "ET_SRP <operation mode> GETPOINTS <profile> PX <method>": refills the
// calibration point table.
int RequestLYNCalibrationPoints(int method);
// Stores (x, y) into point `number` (1..13) of the table, then sends
// "ET_SRP <operation mode> SETPOINTS <profile> PX <method>" with the first
// `method` points of the table (at most 13). RC_WRONG_PARAMETER, sending
// nothing, for a number outside 1..13.
int ChangeLYNCalibrationPoints(int number, int x, int y, int method);
// Restores the server's default points of the selected profile:
// "ET_SRP <mode> RESETPOINTS <geometry number> <method>" in the
// monitor-integrated mode, else "... RESETPOINTS <profile> <method>".
int ResetLYNCalibrationPoints(int method);

// The same point requests in the forms that name the mode themselves, for a
// caller that chose the mode from the operation mode text.
enum class GeometryMode { kUnknown, kMonitorIntegrated, kStandAlone };
// The mode the operation mode text names (it contains the mode's word).
GeometryMode CurrentGeometryMode();
// "ET_SRP MONITOR_INTEGRATED GETSELECTED" or "ET_SRP STANDALONE GETSELECTED".
int RequestSelectedProfile(GeometryMode mode);
// "ET_SRP MONITOR_INTEGRATED GETPOINTS <geometry number> <method>" or
// "ET_SRP STANDALONE GETPOINTS <profile> <method>".
int RequestSelectedProfilePoints(GeometryMode mode, int method);
// Stores (x, y) into point `number` (1..13), then the SETPOINTS form of the
// mode with the first `method` points. RC_WRONG_PARAMETER, sending nothing,
// for a number outside 1..13; RC_NO_VALID_DATA for an unknown mode.
int ChangeSelectedProfilePoint(GeometryMode mode, int number, int x, int y, int method);

// --- Profiles --------------------------------------------------------------------

// Empties the profile list, then "ET_SRP STANDALONE LIST".
int ListGeometryProfiles();
// ListGeometryProfiles, then the operation mode ("ET_SRP") as a mark: a list
// may come in several replies, and the server answers in order, so once the
// mode's reply is in, every part of the list is. The list request's result
// (the mark's own result is not used: the list has what came).
int ListAllGeometryProfiles();
// "ET_SRP STANDALONE DELETE <encoded name>".
int DeleteGeometryProfile(const MonitorGeometryStruct& geometry);
// "ET_SRP STANDALONE GET <encoded name>"; when the reply came, its values
// and its profile name (cut to the field) go into `geometry`.
int GetGeometryProfile(std::string_view name, MonitorGeometryStruct& geometry);
// "ET_SRP STANDALONE SET <encoded name>" and values 1 to 5.
int SetGeometryProfileValues(const MonitorGeometryStruct& geometry);
// "ET_SRP STANDALONE SELECT <encoded name>".
int SelectGeometryProfile(const MonitorGeometryStruct& geometry);

// Forms that take the profile as the command carries it: raw, encoded or
// quoted (commands::Quote), or one of the fixed names.
// "ET_SRP STANDALONE DELETE <profile>".
int DeleteNamedGeometryProfile(std::string_view profile);
// "ET_SRP STANDALONE SELECT <profile>", logged as choosing the profile.
int SelectNamedGeometryProfile(std::string_view profile);
// Replaces a profile and selects it: DELETE (its result not used), SET with
// the values, SELECT; the first result of SET and SELECT that is not
// RC_SUCCESS, else RC_SUCCESS.
int ReplaceNamedGeometryProfile(std::string_view profile,
                                const std::array<std::int32_t, 5>& values);
int ReplaceNamedGeometryProfile(std::string_view profile,
                                const std::array<std::int32_t, 6>& values);

// --- What the replies stored -----------------------------------------------------

// Entry `index` (0..12, point index + 1 is the point number) of the
// calibration point table; all zero outside that range.
GeometryCalibrationPoint GeometryPoint(int index);
// The operation mode text of the last reply that carried one.
std::string GeometryOperationModeText();

}  // namespace tiravo
