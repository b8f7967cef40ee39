/* A stand-in for the camera maker's USB port check, built as Taskerel.dll:
   CheckForProperUSBPort answers the number in TIRAVO_TEST_USB_ANSWER (0
   when unset). */
#include <stdlib.h>
#include <windows.h>

__declspec(dllexport) int CheckForProperUSBPort(void) {
  /* The process environment as the test sets it (the C run time's copy
     would not see SetEnvironmentVariable). */
  char answer[16];
  DWORD length = GetEnvironmentVariableA("TIRAVO_TEST_USB_ANSWER", answer, sizeof answer);
  return length > 0 && length < sizeof answer ? atoi(answer) : 0;
}
