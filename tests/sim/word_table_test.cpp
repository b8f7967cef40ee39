// The engine's word table: every component lists its own command words and
// the table built from all the lists refuses a word listed twice.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "src/command_words.h"
#include "tiravo/sim/command_engine.h"

namespace tiravo::sim {
namespace {

struct Echo {
  std::string name;
  void handle(std::string_view arguments, std::vector<std::string>& replies) {
    replies.push_back(name + " " + std::string(arguments));
  }
};

constexpr CommandWord<Echo> kFirstWords[] = {{"ET_ONE", &Echo::handle}, {"ET_TWO", &Echo::handle}};
constexpr CommandWord<Echo> kSecondWords[] = {{"ET_TRE", &Echo::handle}};
constexpr CommandWord<Echo> kClashingWords[] = {{"ET_TRE", &Echo::handle},
                                                {"ET_TWO", &Echo::handle}};

TEST(WordTable, DispatchesEachWordToTheComponentThatListsIt) {
  Echo first{"first"};
  Echo second{"second"};
  WordTable table;
  table.add(first, kFirstWords);
  table.add(second, kSecondWords);

  std::vector<std::string> replies;
  for (const std::string_view word : {"ET_ONE", "ET_TWO", "ET_TRE"}) {
    const WordTable::Handler* handler = table.find(word);
    ASSERT_NE(handler, nullptr) << word;
    (*handler)(word, replies);
  }
  EXPECT_EQ(replies, (std::vector<std::string>{"first ET_ONE", "first ET_TWO", "second ET_TRE"}));
  EXPECT_EQ(table.find("ET_FOR"), nullptr);
  EXPECT_EQ(table.find("ET_ON"), nullptr);
}

TEST(WordTable, AWordListedByTwoComponentsIsRefusedWhenTheTableIsBuilt) {
  Echo first{"first"};
  Echo second{"second"};
  WordTable table;
  table.add(first, kFirstWords);
  table.add(second, kSecondWords);
  Echo third{"third"};
  EXPECT_THROW(table.add(third, kClashingWords), std::logic_error);
  // Within one list as well.
  constexpr CommandWord<Echo> kTwice[] = {{"ET_SIX", &Echo::handle}, {"ET_SIX", &Echo::handle}};
  WordTable other;
  EXPECT_THROW(other.add(first, kTwice), std::logic_error);
}

// The engine's own lists do not clash: it is made, and knows a word of each concern.
TEST(WordTable, TheEngineBuildsItsTableFromEveryConcern) {
  CommandEngine engine;
  std::vector<std::string> replies;
  for (const std::string_view datagram : {"ET_PNG", "ET_SRT", "ET_QRS", "ET_BIN"}) {
    engine.handleDatagram(datagram, replies);
  }
  ASSERT_EQ(replies.size(), 4u);
  EXPECT_EQ(replies[0], "ET_PNG");
  EXPECT_EQ(replies[1].substr(0, 6), "ET_SRT");
  EXPECT_EQ(replies[2].substr(0, 6), "ET_QRS");
  EXPECT_EQ(replies[3].substr(0, 6), "ET_BIN");
}

}  // namespace
}  // namespace tiravo::sim
