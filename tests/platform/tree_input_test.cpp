// The display tree, touch and keys.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/tween.h"
#include "support/headless.h"

using testing_support::Headless;

namespace {

TEST(DisplayTree, ChildrenCountFromOneInCreationOrder) {
  Headless rt;
  auto& g = rt->stage().add<pf::Group>();
  auto& a = g.add<pf::Rect>(1, 1);
  auto& b = g.add<pf::Rect>(1, 1);
  auto& c = g.addAt<pf::Rect>(1, 1, 1);
  EXPECT_EQ(g.numChildren(), 3);
  EXPECT_EQ(g.child(1), &c);
  EXPECT_EQ(g.indexOf(a), 2);
  EXPECT_EQ(g.indexOf(b), 3);
  EXPECT_EQ(g.child(0), nullptr);
  EXPECT_EQ(g.child(4), nullptr);
  a.toFront();
  EXPECT_EQ(g.child(3), &a);
  b.toBack();
  EXPECT_EQ(g.child(1), &b);
}

TEST(DisplayTree, InsertMovesAnObjectBetweenGroups) {
  Headless rt;
  auto& g1 = rt->stage().add<pf::Group>();
  auto& g2 = rt->stage().add<pf::Group>();
  auto& r = g1.add<pf::Rect>(1, 1);
  pf::Ref<pf::Rect> ref(r);
  g2.insert(r);
  EXPECT_EQ(g1.numChildren(), 0);
  EXPECT_EQ(g2.numChildren(), 1);
  EXPECT_EQ(r.parent(), &g2);
  EXPECT_TRUE(ref);  // moving is not removing
  g2.insert(g1);     // a group can go into another
  EXPECT_EQ(g1.parent(), &g2);
  g1.insert(g2);     // but not into its own descendant
  EXPECT_EQ(g2.parent(), &rt->stage());
}

// A change marks the object and every group above it, and nothing beside them; setting a
// property to the value it has changes nothing.
TEST(DisplayTree, AChangeMarksItsObjectAndTheGroupsAboveItAlone) {
  Headless rt;
  auto& outer = rt->stage().add<pf::Group>();
  auto& inner = outer.add<pf::Group>();
  auto& other = outer.add<pf::Group>();
  auto& rect = inner.add<pf::Rect>(10, 10);
  auto& text = inner.add<pf::Text>("3", "", 12);
  auto& line = inner.add<pf::Line>(0, 0, 5, 5);
  auto& round = inner.add<pf::RoundedRect>(10, 10, 2);
  auto& moved = other.add<pf::Rect>(1, 1);
  pf::Rect* added = nullptr;
  pf::Tween slide;
  slide.x = 40;
  slide.time = 100;
  rt->transitionTo(rect, slide);
  rt->advance(200);  // the slide done: from here on only the changes below mark anything
  struct Case {
    const char* what;
    pf::DisplayObject* changed;   // the object a change marks
    std::function<void()> apply;
  } cases[] = {
      {"a position", &rect, [&] { rect.x = 5; }},
      {"a position moved by", &rect, [&] { rect.y += 2; }},
      {"a scale", &rect, [&] { rect.scale(2, 1); }},
      {"a rotation", &rect, [&] { rect.rotation = 30; }},
      {"an alpha", &rect, [&] { rect.alpha = 0.5f; }},
      {"hidden", &rect, [&] { rect.isVisible = false; }},
      {"a fill", &rect, [&] { rect.setFillColor(1, 0, 0); }},
      {"a stroke", &rect, [&] { rect.setStrokeColor(0, 1, 0); }},
      {"a size", &rect, [&] { rect.setSize(20, 20); }},
      {"a text", &text, [&] { text.text = "4"; }},
      {"a text's size", &text, [&] { text.size = 14; }},
      {"a corner", &round, [&] { round.radius = 4; }},
      {"a line's point", &line, [&] { line.append(9, 9); }},
      {"a child added", &inner, [&] { added = &inner.add<pf::Rect>(1, 1); }},
      {"a child to the front", &inner, [&] { rect.toFront(); }},
      {"a child removed", &inner, [&] { added->removeSelf(); }},
      {"a child come from another group", &inner, [&] { inner.insert(moved); }},
      {"a transition's step", &rect, [&] {
         pf::Tween fade;
         fade.alpha = 1;
         fade.time = 100;
         rt->transitionTo(rect, fade);
         rt->advance(50);
       }},
  };
  for (const Case& c : cases) {
    pf::markChangesSeen();  // as a frame drawn between the changes
    const std::uint64_t otherBefore = other.changedAt(), objectBefore = c.changed->changedAt();
    c.apply();
    EXPECT_GT(c.changed->changedAt(), objectBefore) << c.what;
    for (pf::DisplayObject* up = c.changed->parent(); up; up = up->parent())
      EXPECT_EQ(up->changedAt(), c.changed->changedAt()) << c.what << ": every group above is marked";
    if (c.changed != &inner && c.changed->parent() == &inner) {
      EXPECT_LT(moved.changedAt(), c.changed->changedAt()) << c.what << ": a sibling's branch is not";
    }
    if (std::string(c.what) != "a child come from another group") {
      EXPECT_EQ(other.changedAt(), otherBefore) << c.what << ": nor is a group beside";
    }
  }
  pf::markChangesSeen();
  const std::uint64_t before = outer.changedAt();
  rect.x = rect.x;  // what it is already
  text.text = std::string(text.text);
  rect.setSize(20, 20);
  EXPECT_EQ(outer.changedAt(), before) << "setting what is there already marks nothing";
}

TEST(DisplayTree, ASpriteIsMarkedOnlyWhenItShowsAnotherFrame) {
  Headless rt;
  pf::ImageSheet sheet{"sheet.png", 10, 10, 4};
  auto& sprite = rt->stage().add<pf::Sprite>(sheet, std::vector<pf::SpriteSequence>{{"spin", 1, 4, 400, 0}});
  sprite.play();
  rt->advance(20);
  std::uint64_t seen = sprite.changedAt();
  int shown = sprite.frame(), turns = 0;
  for (int i = 0; i < 40; ++i) {  // 800 ms: two turns of four frames
    pf::markChangesSeen();
    rt->advance(20);
    EXPECT_EQ(sprite.changedAt() != seen, sprite.frame() != shown) << "step " << i << ": marked when another frame shows";
    turns += sprite.frame() != shown;
    seen = sprite.changedAt();
    shown = sprite.frame();
  }
  EXPECT_GE(turns, 6);
  sprite.pause();
  pf::markChangesSeen();
  const std::uint64_t paused = sprite.changedAt();
  rt->advance(500);
  EXPECT_EQ(sprite.changedAt(), paused);
  sprite.setFrame(sprite.frame() == 1 ? 2 : 1);
  EXPECT_GT(sprite.changedAt(), paused);
}

TEST(DisplayTree, RemovalLeavesHandlesEmptyDownTheWholeBranch) {
  Headless rt;
  auto& g = rt->stage().add<pf::Group>();
  auto& inner = g.add<pf::Group>();
  auto& r = inner.add<pf::Rect>(5, 5);
  pf::Ref<pf::Rect> ref(r);
  pf::Ref<pf::Group> gref(g);
  g.removeSelf();
  EXPECT_FALSE(ref);
  EXPECT_FALSE(gref);
  EXPECT_EQ(ref.get(), nullptr);
  rt->advance(100);  // the frame ends; memory goes
  EXPECT_FALSE(ref);
}

// Handles read the object without holding it: widened, copied or moved, each reads the object
// while it is in the tree and nothing once it is gone; a task's handle reads inactive once the
// runtime has dropped the task.
TEST(DisplayTree, HandlesReadTheObjectOnlyWhileItIsThere) {
  Headless rt;
  auto& r = rt->stage().add<pf::Rect>(5, 5);
  pf::Ref<pf::Rect> ref(r);
  pf::Ref<pf::DisplayObject> wide(ref);
  pf::Ref<pf::Rect> copy = ref;
  pf::Ref<pf::Rect> moved = std::move(copy);
  EXPECT_EQ(wide.get(), &r);
  EXPECT_EQ(moved.get(), &r);
  EXPECT_EQ(copy.get(), nullptr);  // a handle moved away reads empty
  pf::TaskRef slide = rt->transitionTo(r, {.x = 10.0f, .time = 50});
  EXPECT_TRUE(slide.active());
  rt->advance(100);
  EXPECT_FALSE(slide.active());  // finished and dropped by the runtime
  slide.cancel();                // harmless
  r.removeSelf();
  rt->advance(100);  // the frame ends; memory goes
  pf::Ref<pf::DisplayObject> late(ref);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(wide);
  EXPECT_FALSE(moved);
  EXPECT_FALSE(late);
}

TEST(DisplayTree, TimerReachingARemovedObjectThroughItsHandleIsHarmless) {
  Headless rt;
  auto& g = rt->stage().add<pf::Group>();
  pf::Ref<pf::Rect> ref(g.add<pf::Rect>(5, 5));
  int reached = 0;
  rt->performWithDelay(100, [&](const pf::TimerEvent&) {
    if (auto* r = ref.get()) {
      r->x = 10;
      ++reached;
    }
  });
  g.removeSelf();
  rt->advance(300);
  EXPECT_EQ(reached, 0);
}

TEST(DisplayTree, AnObjectKeepsOneAttachedValueOfEachType) {
  struct Mark {
    int n = 0;
  };
  struct Place {
    float x = 0, y = 0;
  };
  Headless rt;
  auto& a = rt->stage().add<pf::Rect>(1, 1);
  auto& b = rt->stage().add<pf::Rect>(1, 1);
  EXPECT_EQ(a.attached<Mark>(), nullptr);
  a.attach<Mark>().n = 3;
  a.attach<Place>() = {1, 2};
  EXPECT_EQ(a.attach<Mark>().n, 3);  // made once, then found again
  ASSERT_NE(a.attached<Place>(), nullptr);
  EXPECT_FLOAT_EQ(a.attached<Place>()->y, 2);
  EXPECT_EQ(b.attached<Mark>(), nullptr);  // each object its own
  const pf::DisplayObject& seen = a;       // and read through a const view as well
  ASSERT_NE(seen.attached<Mark>(), nullptr);
  EXPECT_EQ(seen.attached<Mark>()->n, 3);
}

// Whether a display object has a member of that name (a lookup that fails quietly).
#define DISPLAY_OBJECT_HAS(member) \
  []<class T>(T*) { return requires(T& o) { o.member; }; }(static_cast<pf::DisplayObject*>(nullptr))

// What a game keeps on its objects (a piece's timers and rest, a control's id and action, an
// idle motion's timer) lives in the game's own types and attachments, never in the tree's.
TEST(DisplayTree, AnObjectCarriesNoFieldOfAGame) {
  const std::pair<const char*, bool> members[] = {
      {"id", DISPLAY_OBJECT_HAS(id)},
      {"type", DISPLAY_OBJECT_HAS(type)},
      {"exec", DISPLAY_OBJECT_HAS(exec)},
      {"hasbutton", DISPLAY_OBJECT_HAS(hasbutton)},
      {"isbutton", DISPLAY_OBJECT_HAS(isbutton)},
      {"isBitmapText", DISPLAY_OBJECT_HAS(isBitmapText)},
      {"lightuptimer", DISPLAY_OBJECT_HAS(lightuptimer)},
      {"pesttimer", DISPLAY_OBJECT_HAS(pesttimer)},
      {"bombtimer", DISPLAY_OBJECT_HAS(bombtimer)},
      {"trans", DISPLAY_OBJECT_HAS(trans)},
      {"origy", DISPLAY_OBJECT_HAS(origy)},
  };
  for (const auto& [member, present] : members) EXPECT_FALSE(present) << member;
  EXPECT_TRUE(DISPLAY_OBJECT_HAS(name));  // the neutral label the platform names its objects by
}

TEST(DisplayTree, NestedTransformsMapToContent) {
  Headless rt;
  auto& g = rt->stage().add<pf::Group>();
  g.x = 100;
  g.y = 50;
  g.rotation = 90;
  g.xScale = g.yScale = 2;
  auto& r = g.add<pf::Rect>(10, 4);
  r.x = 10;
  pf::Point p = r.localToContent(0, 0);
  EXPECT_NEAR(p.x, 100, 1e-4);
  EXPECT_NEAR(p.y, 70, 1e-4);
  pf::Bounds b = r.contentBounds();
  EXPECT_NEAR(b.width(), 8, 1e-4);
  EXPECT_NEAR(b.height(), 20, 1e-4);
  pf::Point back = r.contentToLocal(p.x, p.y);
  EXPECT_NEAR(back.x, 0, 1e-4);
  EXPECT_NEAR(back.y, 0, 1e-4);
}

TEST(DisplayTree, AlphaMultipliesDownTheTree) {
  Headless rt;
  auto& g = rt->stage().add<pf::Group>();
  g.alpha = 0.5f;
  auto& r = g.add<pf::Rect>(1, 1);
  r.alpha = 0.5f;
  EXPECT_FLOAT_EQ(r.effectiveAlpha(), 0.25f);
}

// ---------------------------------------------------------------- touch

struct TouchFixture : ::testing::Test {
  Headless rt;
  std::vector<std::string> log;
  pf::Rect& button(const std::string& name, float x, float y, bool handles) {
    auto& r = rt->stage().add<pf::Rect>(40, 40);
    r.x = x;
    r.y = y;
    r.name = name;
    r.touch = [this, name, handles](const pf::TouchEvent& e) {
      const char* ph[] = {"began", "moved", "ended", "cancelled"};
      log.push_back(name + ":" + ph[static_cast<int>(e.phase)]);
      return handles;
    };
    return r;
  }
  void tap(float x, float y) {
    rt->injectTouch(pf::TouchPhase::Began, x, y);
    rt->step();
    rt->injectTouch(pf::TouchPhase::Ended, x, y);
    rt->step();
  }
};

TEST_F(TouchFixture, TopmostVisibleObjectGetsTheTouch) {
  button("under", 100, 100, true);
  auto& over = button("over", 100, 100, true);
  tap(100, 100);
  EXPECT_EQ(log, (std::vector<std::string>{"over:began", "over:ended"}));
  log.clear();
  over.alpha = 0.01f;  // nearly transparent is still there
  tap(100, 100);
  EXPECT_EQ(log.front(), "over:began");
  log.clear();
  over.isVisible = false;
  tap(100, 100);
  EXPECT_EQ(log.front(), "under:began");
  log.clear();
  tap(300, 300);  // nothing there
  EXPECT_TRUE(log.empty());
}

TEST_F(TouchFixture, UnhandledTouchGoesToTheObjectBelow) {
  button("under", 100, 100, true);
  button("over", 100, 100, false);
  rt->injectTouch(pf::TouchPhase::Began, 100, 100);
  rt->step();
  EXPECT_EQ(log, (std::vector<std::string>{"over:began", "under:began"}));
}

TEST_F(TouchFixture, GroupListenerHearsTouchesOnItsChildren) {
  auto& g = rt->stage().add<pf::Group>();
  auto& r = g.add<pf::Rect>(20, 20);
  r.x = 50;
  r.y = 50;
  g.touch = [this](const pf::TouchEvent&) {
    log.push_back("group");
    return true;
  };
  tap(50, 50);
  EXPECT_EQ(log.size(), 2u);
}

// Leaves that nothing listens to are passed over before their boxes are worked out: what
// hears a touch must not change by it.
TEST_F(TouchFixture, LeavesNoOneListensToNeitherTakeNorBlockATouch) {
  button("under", 100, 100, true);
  auto& words = rt->stage().add<pf::Text>("cover", "", 30.0f);
  words.x = 100;
  words.y = 100;
  // A listened group above everything, with a text and an invisible hittable box in it.
  auto& g = rt->stage().add<pf::Group>();
  auto& label = g.add<pf::Text>("label", "", 20.0f);
  label.x = 300;
  label.y = 300;
  auto& ghost = g.add<pf::Rect>(20, 20);
  ghost.x = 200;
  ghost.y = 200;
  ghost.isVisible = false;
  ghost.isHitTestable = true;
  g.touch = [this](const pf::TouchEvent&) {
    log.push_back("group");
    return true;
  };
  tap(100, 100);  // the text over the button hears nothing and hides nothing
  tap(300, 300);  // a text in the group is heard through the group
  tap(200, 200);  // so is the invisible box that asked to be hit
  tap(10, 10);    // nothing there
  EXPECT_EQ(log, (std::vector<std::string>{"under:began", "under:ended", "group", "group", "group", "group"}));
}

TEST_F(TouchFixture, FocusKeepsTheRestOfTheTouch) {
  auto& a = rt->stage().add<pf::Rect>(40, 40);
  a.x = a.y = 100;
  button("other", 200, 200, true);
  std::vector<std::string> phases;
  a.touch = [&](const pf::TouchEvent& e) {
    if (e.phase == pf::TouchPhase::Began) rt->setFocus(&a);
    phases.push_back(std::to_string(static_cast<int>(e.phase)) + "@" + std::to_string(static_cast<int>(e.x)));
    return true;
  };
  rt->injectTouch(pf::TouchPhase::Began, 100, 100);
  rt->step();
  rt->injectTouch(pf::TouchPhase::Moved, 200, 200);
  rt->step();
  rt->injectTouch(pf::TouchPhase::Ended, 200, 200);
  rt->step();
  EXPECT_EQ(phases, (std::vector<std::string>{"0@100", "1@200", "2@200"}));
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(rt->focus(), nullptr);  // released at the end of the touch
}

TEST_F(TouchFixture, ListenerRemovingItsObjectDuringTheTouchIsSafe) {
  auto& a = button("a", 100, 100, true);
  a.touch = [&](const pf::TouchEvent&) {
    a.removeSelf();
    a.x = 5;  // still valid until the end of the frame
    return true;
  };
  tap(100, 100);
  rt->advance(50);
  EXPECT_EQ(rt->stage().numChildren(), 0);
}

// ---------------------------------------------------------------- keys

TEST(Keys, EveryListenerHearsEveryEventInRegistrationOrder) {
  Headless rt;
  std::string order;
  rt->addKeyListener([&](const pf::KeyEvent& e) {
    order += "1" + e.phase;
    return true;
  });
  int second = rt->addKeyListener([&](const pf::KeyEvent& e) {
    order += "2" + e.phase;
    return false;
  });
  rt->injectKey("back", "down");
  rt->injectKey("back", "up");
  rt->step();
  EXPECT_EQ(order, "1down2down1up2up");
  EXPECT_FALSE(rt->exitRequested());
  rt->removeKeyListener(second);
  EXPECT_EQ(rt->keyListenerCount(), 1u);
}

TEST(Keys, UnhandledBackKeyEndsTheApp) {
  Headless rt;
  rt->addKeyListener([](const pf::KeyEvent&) { return false; });
  rt->injectKey("back", "down");
  rt->step();
  EXPECT_FALSE(rt->exitRequested());
  rt->injectKey("menu", "up");
  rt->step();
  EXPECT_FALSE(rt->exitRequested());
  rt->injectKey("back", "up");
  rt->step();
  EXPECT_TRUE(rt->exitRequested());
}

// Layers over the game grab the keys: the newest grab alone hears them, releasing it gives them
// back to the one under it, and releasing an older one leaves the newest in charge.
TEST(Keys, TheNewestGrabAloneHearsTheKeys) {
  Headless rt;
  std::string heard;
  rt->addKeyListener([&](const pf::KeyEvent&) {
    heard += "L";
    return false;
  });
  const int card = rt->grabKeys([&](const pf::KeyEvent&) {
    heard += "C";
    return true;
  });
  const int alert = rt->grabKeys([&](const pf::KeyEvent&) {
    heard += "A";
    return true;
  });
  auto press = [&] {
    rt->injectKey("back", "up");
    rt->step();
  };
  press();
  rt->releaseKeys(alert);
  press();
  const int again = rt->grabKeys([&](const pf::KeyEvent&) {
    heard += "B";
    return true;
  });
  rt->releaseKeys(card);
  press();
  rt->releaseKeys(again);
  EXPECT_FALSE(rt->keyGrabbed());
  EXPECT_FALSE(rt->exitRequested());  // no grabbed key reached the platform's own action
  rt->injectKey("back", "down");
  rt->step();
  EXPECT_EQ(heard, "ACBL");
}

TEST(FrameListeners, RunEveryFrameAfterTimersAndTransitions) {
  Headless rt;
  auto& r = rt->stage().add<pf::Rect>(1, 1);
  std::vector<float> seen;
  rt->transitionTo(r, {.x = 100.0f, .time = 100});
  int h = rt->addFrameListener([&] { seen.push_back(r.x); });
  rt->step();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_GT(seen[0], 0);  // the transition already moved this frame
  rt->removeFrameListener(h);
  rt->advance(100);
  EXPECT_EQ(seen.size(), 1u);
}

// A frame's round of listeners is the list as the round began: one added during it waits for
// the next frame; a frame listener removed by an earlier one is not called, while a poller
// removed so still is; one that removes itself finishes its call with what it holds intact.
TEST(FrameListeners, ARoundRunsTheListAsItBegan) {
  Headless rt;
  std::string heard;
  int late = 0, second = 0, gone = 0;
  int first = 0;
  first = rt->addFrameListener([&, held = std::make_shared<std::string>("kept")] {
    rt->removeFrameListener(first);
    rt->removeFrameListener(second);
    heard += *held;  // the listener's own state outlives its removal while it runs
    late = rt->addFrameListener([&] { heard += "+late"; });
  });
  second = rt->addFrameListener([&] { heard += "+second"; });
  rt->step();
  EXPECT_EQ(heard, "kept");
  rt->step();
  EXPECT_EQ(heard, "kept+late");
  rt->removeFrameListener(late);

  int p1 = 0, p2 = 0;
  heard.clear();
  p1 = rt->addPoller([&] {
    rt->removePoller(p2);
    rt->removePoller(p1);
    heard += "1";
  });
  p2 = rt->addPoller([&] {
    ++gone;
    heard += "2";
  });
  rt->step();
  rt->step();
  EXPECT_EQ(heard, "12");
  EXPECT_EQ(gone, 1);
}

}  // namespace
