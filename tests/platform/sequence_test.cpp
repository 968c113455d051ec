// Sequences of transitions on the virtual clock: each step starts as the one before it ends,
// and a cancelled step or a removed object ends the sequence.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/sequence.h"
#include "support/headless.h"

using testing_support::Headless;

namespace {

pf::Tween tox(float x, double ms, std::function<void()> done = {}) {
  pf::Tween t;
  t.x = x;
  t.time = ms;
  t.onComplete = std::move(done);
  return t;
}

struct Seq {
  Headless rt;
  pf::TaskGroup group;
  pf::Rect& rect = rt->stage().add<pf::Rect>(10, 10);
  std::vector<std::string> log;
  // Notes what happens and when, to the frame.
  std::function<void()> note(const std::string& what) {
    return [this, what] { log.push_back(what + "@" + std::to_string(static_cast<int>(std::lround(rt->now())))); };
  }
};

TEST(Sequence, EachStepStartsAsTheOneBeforeEndsAndItsOwnCompletionRunsFirst) {
  Seq s;
  pf::sequence(*s.rt, s.group, s.rect, {tox(100, 200, s.note("first")), tox(50, 100), tox(80, 300, s.note("third"))},
               s.note("done"));
  s.rt->advance(250);
  EXPECT_NEAR(s.rect.x, 75, 1.5);  // half-way back from 100 to 50
  s.rt->advance(1000);
  EXPECT_FLOAT_EQ(s.rect.x, 80);
  EXPECT_EQ(s.log, (std::vector<std::string>{"first@200", "third@600", "done@600"}));
  EXPECT_EQ(s.group.activeCount(), 0u);
}

TEST(Sequence, AStepMadeAsItStartsReadsWhereTheObjectStandsThen) {
  Seq s;
  auto further = [](pf::DisplayObject& o) { return tox(o.x + 10, 100); };
  pf::sequence(*s.rt, s.group, s.rect, std::vector<pf::SequenceStep>{further, further, further});
  s.rt->advance(500);
  EXPECT_FLOAT_EQ(s.rect.x, 30);  // each step 10 further than the one before it took it
}

TEST(Sequence, ACancelledStepOrARemovedObjectEndsIt) {
  struct Case {
    const char* what;
    std::function<void(Seq&)> end;
  };
  const Case cases[] = {
      {"group ended", [](Seq& s) { s.group.cancelAll(); }},
      {"object removed", [](Seq& s) { s.rect.removeSelf(); }},
  };
  for (const Case& c : cases) {
    Seq s;
    pf::sequence(*s.rt, s.group, s.rect, {tox(100, 200, s.note("first")), tox(50, 200, s.note("second"))},
                 s.note("done"));
    s.rt->advance(300);
    c.end(s);
    s.rt->advance(1000);
    EXPECT_EQ(s.log, std::vector<std::string>{"first@200"}) << c.what;
  }
  // The last step's own completion may take the object away: the sequence has still ended.
  Seq s;
  pf::sequence(*s.rt, s.group, s.rect, {tox(100, 200, [&] { s.rect.removeSelf(); })}, s.note("done"));
  s.rt->advance(300);
  EXPECT_EQ(s.log, std::vector<std::string>{"done@200"});
}

}  // namespace
