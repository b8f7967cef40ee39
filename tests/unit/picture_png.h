// PNG files for the drawing tests: test images for image targets, and the
// pictures the tests draw, saved under pictures/ in the test's working
// folder (the build folder) so that a person can look at them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "drawing/pixel_buffer.h"

namespace tiravo::test {

// Writes width x height pixels of red, green, blue, alpha; true on success.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

// Saves the picture as pictures/<name>.png; a picture that cannot be saved
// fails no test.
void SavePicturePng(const PixelBuffer& picture, const std::string& name);

}  // namespace tiravo::test
