// The live level screen's golden trace: scripted games on a few levels, modes and seeds, with
// the board, the status record and the score after every move, compared with the record kept
// in tests/data. Any change to how the live screen plays shows here as the first move whose
// record differs. PIRROWEN_WRITE_GOLDEN=1 writes the record afresh (only for a change of play
// that is meant).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "trace.h"

namespace {

using nlohmann::json;

const std::vector<leveltest::TraceCase>& cases() {
  static const std::vector<leveltest::TraceCase> all = {
      {"3", 1, 20240607, 15}, {"1", 2, 7, 15}, {"5", 3, 99, 15}, {"2", 4, 4242, 15}, {"4", 1, 5, 25}, {"1", 1, 3, 40},
  };
  return all;
}

std::string key(const leveltest::TraceCase& c) {
  return "mode " + c.mode + " level " + std::to_string(c.level) + " seed " + std::to_string(c.seed);
}

const std::string kGolden = std::string(PIRROWEN_TEST_DATA) + "/golden_live_level.json";

TEST(GoldenTrace, TheLiveLevelPlaysEveryScriptedGameAsRecorded) {
  json now = json::object();
  for (const auto& c : cases()) {
    SCOPED_TRACE(key(c));
    const auto steps = leveltest::playtrace(c);
    ASSERT_GE(steps.size(), 2u);
    for (const auto& s : steps) { EXPECT_TRUE(s.settled) << "move " << s.move; }
    now[key(c)] = leveltest::tracejson(steps);
  }
  const char* write = std::getenv("PIRROWEN_WRITE_GOLDEN");
  if (write && std::string(write) == "1") {
    std::ofstream(kGolden) << now.dump(1) << "\n";
    GTEST_SKIP() << "wrote " << kGolden;
  }
  std::ifstream in(kGolden);
  ASSERT_TRUE(in) << "no golden record at " << kGolden;
  const json golden = json::parse(in);
  for (const auto& c : cases()) {
    SCOPED_TRACE(key(c));
    ASSERT_TRUE(golden.contains(key(c)));
    const json& want = golden[key(c)];
    const json& got = now[key(c)];
    EXPECT_EQ(got.size(), want.size()) << "moves played";
    for (std::size_t i = 0; i < std::min(got.size(), want.size()); ++i) {
      if (got[i] != want[i]) {
        ADD_FAILURE() << "first difference at move " << i << ": now " << got[i].dump() << ", recorded " << want[i].dump();
        break;
      }
    }
  }
}

}  // namespace
