// What a platform gives the events of sync.cpp: setting and clearing the
// kernel object behind an event.
#pragma once

#include "platform/sync.h"

namespace tiravo::platform {

void SignalNative(Event::NativeHandle event);
void ClearNative(Event::NativeHandle event);

}  // namespace tiravo::platform
