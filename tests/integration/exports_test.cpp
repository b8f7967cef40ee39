// The library exports exactly what its public header declares: the tr_
// functions, Test and the ImageStruct constructor, and nothing else.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "TiravoAPI.h"

namespace {

std::set<std::string> FunctionsDeclaredInHeader() {
  std::ifstream in(TIRAVO_PUBLIC_HEADER);
  std::stringstream text;
  text << in.rdbuf();
  std::string header = text.str();
  std::set<std::string> names;
  // "TR_EXPORT int TR_API tr_Name(": the name follows "TR_API " of a line
  // that starts with TR_EXPORT (typedefs read "(TR_API* Name)").
  std::istringstream lines(header);
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("TR_EXPORT ")) continue;
    const size_t api = line.find("TR_API ");
    const size_t open = line.find('(', api);
    if (api == std::string::npos || open == std::string::npos) continue;
    const size_t start = api + std::string("TR_API ").size();
    names.insert(line.substr(start, open - start));
  }
  return names;
}

std::set<std::string> SymbolsExportedByLibrary() {
  std::string command = std::string("nm -D --defined-only ") + TIRAVO_LIBRARY_PATH;
  std::set<std::string> names;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return names;
  char line[512];
  while (fgets(line, sizeof line, pipe)) {
    std::istringstream fields(line);
    std::string address, type, name;
    if (!(fields >> address >> type >> name)) continue;
    if (type == "A") continue;  // version nodes of the export map
    names.insert(name.substr(0, name.find('@')));
  }
  pclose(pipe);
  return names;
}

TEST(Exports, LibraryExportsExactlyTheHeaderFunctions) {
  std::set<std::string> expected = FunctionsDeclaredInHeader();
  ASSERT_TRUE(expected.count("tr_SetLogger")) << "header parse found nothing";
  ASSERT_TRUE(expected.count("Test"));
  // The C++ constructor of ImageStruct, in its complete-object form.
  expected.insert("_ZN11ImageStructC1Ev");
  std::set<std::string> exported = SymbolsExportedByLibrary();
  exported.erase("_ZN11ImageStructC2Ev");  // the base-object twin of the same constructor
  EXPECT_EQ(exported, expected);
}

TEST(Exports, ImageStructConstructorZeroesTheRecord) {
  alignas(ImageStruct) unsigned char storage[sizeof(ImageStruct)];
  std::fill(std::begin(storage), std::end(storage), 0xAB);
  auto* image = new (storage) ImageStruct;
  EXPECT_EQ(image->imageHeight, 0);
  EXPECT_EQ(image->imageWidth, 0);
  EXPECT_EQ(image->imageSize, 0);
  EXPECT_EQ(image->imageBuffer, nullptr);
}

TEST(Exports, TestAnswers42) { EXPECT_EQ(::Test(), 42); }

}  // namespace
