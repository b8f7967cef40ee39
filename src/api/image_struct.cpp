// The exported default constructor of ImageStruct: an empty record that the
// image getters may fill (they release a buffer only when one is set).
#include "TiravoAPI.h"

#ifdef _WIN32

// The DLL exports the Microsoft compiler's constructor, "??0ImageStruct@@QAE@XZ"
// in the module-definition file: a this-call (the record's address in ECX)
// that returns that address. GCC applies the convention to a plain function
// too, and says so only because -Wpedantic asks.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattributes"
extern "C" __attribute__((thiscall)) ImageStruct* TiravoConstructImageStruct(ImageStruct* record) {
  *record = ImageStruct();
  return record;
}
#pragma GCC diagnostic pop

#else

ImageStruct::ImageStruct() : imageHeight(0), imageWidth(0), imageSize(0), imageBuffer(nullptr) {}

#endif
