// How the demo's steps report a failed library call: the run prints what the
// result code means and what to try, and remembers that the run failed.
#pragma once

#include <functional>

namespace tiravo::demo {

// True when `result` is RC_SUCCESS; otherwise reports the failure of `call`
// and gives false.
using CallCheck = std::function<bool(const char* call, int result)>;

}  // namespace tiravo::demo
