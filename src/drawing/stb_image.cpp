// The one translation unit that holds stb_image's decoder. Only the formats
// a target image may come in are compiled, and no picture side beyond the
// library's bound is decoded.
#include "drawing/target_image.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_MAX_DIMENSIONS 4096
static_assert(STBI_MAX_DIMENSIONS == tiravo::kMaxTargetImageSide);
#if __has_include(<stb/stb_image.h>)
#include <stb/stb_image.h>
#else
#include <stb_image.h>
#endif
