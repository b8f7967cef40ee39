/* A C caller of the DLL, compiled with the public header and linked with
   its import library: the stdcall names, the decorated export and the
   records as C sees them. */
#include "TiravoAPI.h"

int CallerInCAnswer(void) { return Test(); }

int CallerInCShowsAccuracyMonitor(void) { return tr_ShowAccuracyMonitor(); }

int CallerInCImageStructSize(void) {
  ImageStruct image = {0};
  return (int)sizeof image + image.imageSize;
}
