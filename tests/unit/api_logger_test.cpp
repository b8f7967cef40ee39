/*
 * Writes through an ApiLogger into a file in a temporary folder and reads the file back to compare
 * it with the expected text. Most checks compare the complete list of lines, so an unwanted line
 * fails a test just as a lost one does. Lines are selected either by a mask matched against the
 * level given to Open or by a category switch, and both ways end in the same file.
 */
#include "log/api_logger.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "TiravoAPI.h"
#include "log_file.h"
#include "temp_dir.h"

namespace tiravo {
namespace {

using test::ReadLogLines;
using test::ReadLogTexts;

class ApiLoggerTest : public ::testing::Test {
 protected:
  // Closes the log while its folder still exists: members are destroyed in reverse order, so dir
  // goes before logger. The result is ignored because some tests leave the logger closed already.
  void TearDown() override { logger.Close(); }
  ApiLogger logger;
  test::TempDir dir;
  // Uses dir, which therefore has to be declared before it.
  std::string path = dir.File("api.log");
};

TEST_F(ApiLoggerTest, LevelZeroWritesOnlyTheStatusLine) {
  ASSERT_EQ(logger.Open(0, path.c_str()), RC_SUCCESS);
  // A category that is switched on still writes nothing at level 0, and a line left out counts as
  // success, not as an error.
  logger.categories().thread = 1;
  EXPECT_EQ(logger.LogAny("any"), RC_SUCCESS);
  EXPECT_EQ(logger.LogMask(31, "masked"), RC_SUCCESS);
  EXPECT_EQ(logger.LogCategory(logger.categories().thread, "category"), RC_SUCCESS);
  EXPECT_EQ(ReadLogTexts(path), std::vector<std::string>{"Tiravo API ApiLogger - Status: 0"});
}

TEST_F(ApiLoggerTest, LinesAreSecondsTabTextInStreamFormat) {
  ASSERT_EQ(logger.Open(31, path.c_str()), RC_SUCCESS);
  logger.LogAny("hello");
  auto lines = ReadLogLines(path);
  ASSERT_EQ(lines.size(), 2u);
  // Default stream format of a double: at most six significant digits.
  for (const auto& line : lines) {
    const std::string mantissa = line.stamp.substr(0, line.stamp.find('e'));
    std::string digits;
    for (char c : mantissa) {
      ASSERT_TRUE(std::isdigit(static_cast<unsigned char>(c)) || c == '.') << line.stamp;
      if (c != '.') digits += c;
    }
    // Leading zeros are not significant: 0.00123456 leaves 000123456 here, which shrinks to the
    // six digits 123456.
    digits.erase(0, digits.find_first_not_of('0'));
    EXPECT_LE(digits.size(), 6u) << line.stamp;
  }
  EXPECT_EQ(lines[1].text, "hello");
}

TEST_F(ApiLoggerTest, MaskAndCategorySelection) {
  ASSERT_EQ(logger.Open(log_mask::kCalls | log_mask::kCommands, path.c_str()), RC_SUCCESS);
  logger.LogMask(log_mask::kErrors, "error not selected");
  logger.LogMask(log_mask::kCalls, "call");
  logger.LogMaskPrefixed(log_mask::kCommands, "Command to Tiravo: ", "ET_REC");
  // One bit shared with the level is enough: kErrors is not selected, but kCalls is. The category
  // lines below depend on their switch and not on these bits.
  logger.LogMaskNumber(log_mask::kCalls | log_mask::kErrors, "number ", -17);
  logger.LogCategory(logger.categories().eyeImage, "category off");
  logger.categories().eyeImage = 1;
  logger.LogCategory(logger.categories().eyeImage, "category on");
  logger.LogCategoryNumber(logger.categories().eyeImage, "ratio ", 12.345678);
  logger.LogCategoryPrefixed(logger.categories().eyeImage, "DEBUG_EYE_IMAGE: ", "prefixed");
  EXPECT_EQ(ReadLogTexts(path),
            (std::vector<std::string>{"Tiravo API ApiLogger - Status: 10", "call",
                                      "Command to Tiravo: ET_REC", "number -17", "category on",
                                      "ratio 12.3457", "DEBUG_EYE_IMAGE: prefixed"}));
}

TEST_F(ApiLoggerTest, ClosedLoggerRefusesEveryWrite) {
  EXPECT_EQ(logger.LogAny("x"), RC_LOG_NOT_OPENED);
  EXPECT_EQ(logger.WriteLine("x"), RC_LOG_NOT_OPENED);
  EXPECT_EQ(logger.Close(), RC_LOG_NOT_OPENED);
  ASSERT_EQ(logger.Open(1, path.c_str()), RC_SUCCESS);
  EXPECT_EQ(logger.Close(), RC_SUCCESS);
  EXPECT_EQ(logger.LogMask(1, "after close"), RC_LOG_NOT_OPENED);
  EXPECT_EQ(ReadLogTexts(path).back(), "End of Log file");
  EXPECT_EQ(logger.level(), 1) << "the level outlives the file";
}

TEST_F(ApiLoggerTest, UnopenablePathClosesThePreviousFile) {
  ASSERT_EQ(logger.Open(4, path.c_str()), RC_SUCCESS);
  // Open does not create the missing folders. The earlier file has been given up by then, and
  // without the end line that Close writes.
  EXPECT_EQ(logger.Open(4, dir.File("missing/dir/x.log").c_str()), RC_LOG_NOT_OPENED);
  EXPECT_FALSE(logger.IsOpen());
  EXPECT_EQ(ReadLogTexts(path), std::vector<std::string>{"Tiravo API ApiLogger - Status: 4"});
}

TEST_F(ApiLoggerTest, ReopenTruncates) {
  ASSERT_EQ(logger.Open(31, path.c_str()), RC_SUCCESS);
  logger.LogAny("first file");
  ASSERT_EQ(logger.Open(31, path.c_str()), RC_SUCCESS);
  EXPECT_EQ(ReadLogTexts(path), std::vector<std::string>{"Tiravo API ApiLogger - Status: 31"});
}

TEST_F(ApiLoggerTest, ThreadsLinesNeverInterleave) {
  ASSERT_EQ(logger.Open(31, path.c_str()), RC_SUCCESS);
  constexpr int kThreads = 8;
  constexpr int kLines = 2000;
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([&, t] {
      // Long lines make a torn write likely if lines were not atomic.
      const std::string body(200, static_cast<char>('a' + t));
      for (int i = 0; i < kLines; ++i) logger.LogMaskNumber(log_mask::kSteps, body + " ", i);
    });
  }
  for (auto& w : writers) w.join();
  auto lines = ReadLogLines(path);
  ASSERT_EQ(lines.size(), 1u + kThreads * kLines);
  // The letter names the thread and the number the line, so all 16000 texts differ. A line written
  // twice in place of another would make the set smaller than the count.
  std::set<std::string> seen;
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string& text = lines[i].text;
    // 200 times one letter, a blank, the line's number: anything else is torn.
    const bool whole = text.size() > 201 && text[0] >= 'a' && text[0] <= 'h' &&
                       text.find_first_not_of(text[0]) == 200 && text[200] == ' ' &&
                       text.find_first_not_of("0123456789", 201) == std::string::npos;
    ASSERT_TRUE(whole) << "torn line " << i << ": " << text;
    seen.insert(text);
  }
  EXPECT_EQ(seen.size(), static_cast<size_t>(kThreads * kLines));
}

}  // namespace
}  // namespace tiravo
