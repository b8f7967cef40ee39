// A stand-in for the camera maker's USB port check plugin: answers the number
// in TIRAVO_TEST_USB_CHECK_ANSWER (0 when unset). Built a second time without
// the function, for the missing-function case.
#include <cstdlib>

#ifndef WITHOUT_CHECK_FUNCTION
extern "C" __attribute__((visibility("default"))) int CheckForProperUSBPort() {
  const char* answer = std::getenv("TIRAVO_TEST_USB_CHECK_ANSWER");
  return answer != nullptr ? std::atoi(answer) : 0;
}
#else
extern "C" __attribute__((visibility("default"))) int SomethingElse() { return 0; }
#endif
