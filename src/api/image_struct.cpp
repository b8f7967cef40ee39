// The exported default constructor of ImageStruct: an empty record that the
// image getters may fill (they release a buffer only when one is set).
#include "TiravoAPI.h"

ImageStruct::ImageStruct() : imageHeight(0), imageWidth(0), imageSize(0), imageBuffer(nullptr) {}
