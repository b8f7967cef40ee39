// Every result code of the header's enum has its name and a meaning from the
// library; other values get the unknown entry.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "TiravoAPI.h"

namespace {

// "RC_NAME = 123," lines of the ResultCode enum of the header, by value.
std::map<int, std::string> CodesDeclaredInHeader() {
  // An unreadable path leaves the text empty; both searches then fail and the map comes back
  // empty, which the size check in the test reports.
  std::ifstream in(TIRAVO_PUBLIC_HEADER);
  std::stringstream text;
  text << in.rdbuf();
  const std::string header = text.str();
  const size_t begin = header.find("typedef enum ResultCode {");
  const size_t end = header.find("} ResultCode;", begin);
  std::map<int, std::string> codes;
  // Both markers must be found before the cut, because substr throws when its start is npos.
  if (begin == std::string::npos || end == std::string::npos) return codes;
  const std::string body = header.substr(begin, end - begin);
  // Only entries with a written decimal value and single spaces around the equals sign match:
  // "RC_A = 12" becomes codes[12] = "RC_A".
  const std::regex entry(R"((RC_[A-Z0-9_]+) = ([0-9]+))");
  for (std::sregex_iterator it(body.begin(), body.end(), entry), last; it != last; ++it) {
    codes[std::stoi((*it)[2])] = (*it)[1];
  }
  return codes;
}

TEST(ResultCodeTexts, EveryCodeOfTheHeaderHasItsNameAndAMeaning) {
  const std::map<int, std::string> codes = CodesDeclaredInHeader();
  // A lower bound, so new codes may be added freely, while an empty map cannot let the loop below
  // pass without checking anything.
  ASSERT_GE(codes.size(), 31u) << "the header's enum was not found";
  const std::string unknown = tr_GetResultCodeText(-12345);
  std::map<std::string, int> meanings;
  for (const auto& [code, name] : codes) {
    // Null must stop the test here, since the comparisons with std::string below would read
    // through the pointer.
    ASSERT_NE(tr_GetResultCodeName(code), nullptr) << code;
    ASSERT_NE(tr_GetResultCodeText(code), nullptr) << code;
    EXPECT_EQ(tr_GetResultCodeName(code), name) << code;
    const std::string meaning = tr_GetResultCodeText(code);
    EXPECT_FALSE(meaning.empty()) << name;
    EXPECT_NE(meaning, unknown) << name;
    EXPECT_EQ(meaning.find('\n'), std::string::npos) << name << " is not one line";
    // Each code says something of its own.
    EXPECT_TRUE(meanings.emplace(meaning, code).second)
        << name << " means the same as code " << meanings[meaning];
  }
}

TEST(ResultCodeTexts, ValuesTheLibraryDoesNotReturnAreUnknown) {
  // The last value is how the read functions report an error, as a negated code; it has to be made
  // positive again before it is looked up.
  for (const int code : {0, 4, 99, 999, 1011, -1, -RC_WRONG_PARAMETER}) {
    EXPECT_STREQ(tr_GetResultCodeName(code), "unknown code") << code;
    EXPECT_NE(std::string(tr_GetResultCodeText(code)).find("not a result code"),
              std::string::npos)
        << code;
  }
}

TEST(ResultCodeTexts, NoReplyAtTheAddressIsWhatTheNoServerCodesSay) {
  for (const int code : {RC_COULD_NOT_CONNECT, RC_SERVER_NOT_STARTED, RC_SERVER_NOT_RESPONDING,
                         RC_NO_SERVER_INSTALLED}) {
    EXPECT_NE(std::string(tr_GetResultCodeText(code)).find("no tracking server answered at"),
              std::string::npos)
        << code;
  }
  EXPECT_NE(std::string(tr_GetResultCodeText(RC_RESPONSE_TIMEOUT)).find("recording"),
            std::string::npos);
}

}  // namespace
