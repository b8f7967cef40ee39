// The unit tests' entry point. Each test begins with a fresh library object,
// as after a load: the one before it may have connected, started threads,
// installed callbacks or changed settings, and none of that reaches the next
// test, whichever order the tests run in and whether they share a process.
#include <gtest/gtest.h>

#include "core/library.h"

namespace {

class FreshLibraryForEachTest : public ::testing::EmptyTestEventListener {
  // Runs before the test's fixture is made, so the fixture's set-up works on
  // the fresh library.
  void OnTestStart(const ::testing::TestInfo&) override { tiravo::RecreateLibrary(); }
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshLibraryForEachTest);
  return RUN_ALL_TESTS();
}
