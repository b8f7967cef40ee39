// The keyboard watcher: while a calibration or validation runs, it polls
// the keyboard state of the whole desktop and turns presses of Esc and
// space into actions on the run, whichever window has the focus. While the
// key logger's debug category is on it polls also without a run, to log
// every press. Otherwise, and always without a keyboard (headless), it
// waits without waking until a run starts, a debugging command comes or
// the connection ends; a press made while it waited does not count.
//
//   Esc, calibration running: "ET_BRK" is sent and the tracker is no
//     longer calibrated (the server's reply then ends the run).
//   Esc, validation running: the validation ends without a result; nothing
//     is sent.
//   space, calibration or validation running: "ET_ACC" is sent.
//
// Both checks are made for every press. Only a key that went down since
// the previous query counts, so a held key acts once.
#pragma once

#include <memory>

#include "platform/keyboard.h"

namespace tiravo {

inline constexpr int kEscKey = 27;
inline constexpr int kSpaceKey = 32;
// The pause between two polls of the keyboard.
inline constexpr int kKeyPollPeriodMs = 10;

// The source the next KeyLoggerThread polls; none (the default): the one
// of the platform (platform::OpenKeySource). Tests install an
// InjectedKeySource here.
void UseKeySource(std::shared_ptr<platform::KeySource> source);

// The thread of a connection: watches until the connection ends.
void KeyLoggerThread();

// The actions of one poll's key states.
void ActOnKeyStates(const platform::KeyStates& states);

}  // namespace tiravo
