/*
 * Turns text into filled rectangles: stb_easy_font lays the glyphs out as quads in a vertex
 * buffer, and each quad is scaled, moved to the label's place and filled. TextWidth measures with
 * the same font, so its result can be used to centre a label before drawing it.
 */
#include "text_drawing.h"

#include <cmath>
#include <vector>

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#if __has_include(<stb/stb_easy_font.h>)
#include <stb/stb_easy_font.h>
#else
#include <stb_easy_font.h>
#endif
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace tiravo::demo {
namespace {

// One vertex of the font's output: x, y, z, then four colour bytes.
struct FontVertex {
  float x;
  float y;
  float z;
  unsigned char colour[4];
};
// The font writes raw 16-byte vertices into the buffer, so the struct must match that layout
// exactly.
static_assert(sizeof(FontVertex) == 16);

}  // namespace

int DrawText(PixelBuffer& picture, int left, int top, const std::string& text, Colour colour,
             int scale) {
  if (text.empty() || scale < 1) return 0;
  // The font needs about 270 bytes a character; a quad is four vertices.
  std::vector<FontVertex> vertices(text.size() * 24 + 64);
  // The font's functions take a non-const char pointer, hence the copy.
  std::string line = text;
  // The size is passed in bytes: 24 vertices of 16 bytes give 384 for each character.
  const int quads = stb_easy_font_print(0.0f, 0.0f, line.data(), nullptr, vertices.data(),
                                        static_cast<int>(vertices.size() * sizeof(FontVertex)));
  for (int quad = 0; quad < quads && static_cast<size_t>(quad) * 4 + 2 < vertices.size(); ++quad) {
    // Vertices 0 and 2 of a quad are opposite corners, enough to describe its rectangle.
    const FontVertex& first = vertices[static_cast<size_t>(quad) * 4];
    const FontVertex& opposite = vertices[static_cast<size_t>(quad) * 4 + 2];
    picture.FillRect(left + std::lround(first.x * scale), top + std::lround(first.y * scale),
                     left + std::lround(opposite.x * scale), top + std::lround(opposite.y * scale),
                     colour);
  }
  return TextWidth(text, scale);
}

int TextWidth(const std::string& text, int scale) {
  std::string line = text;
  return stb_easy_font_width(line.data()) * scale;
}

}  // namespace tiravo::demo
