/*
 * Builds a backdrop and a title on the stage, both almost transparent, and moves the title from
 * one repeating timer. That timer's handle sits in the title group, through which the logo's
 * coming and going also restarts or stops the turning. The methods that use the title do nothing
 * until initialize has run. The groups' fade belongs to the caller's list, while the logo's own
 * fade stays in this class's task group.
 */
#include "screens/scanim.h"

#include <cmath>

#include "app/game.h"
#include "app/gameconfig.h"
#include "app/keysound.h"
#include "app/object_records.h"
#include "level/fx/particles.h"
#include "platform/runtime.h"
#include "platform/system.h"

namespace game {

namespace {

constexpr float kHidden = 0.01f;

// Degrees per tick of the title's children, in child order.
constexpr float kTurnPerTick[] = {-1, -2, -3, 1};

}  // namespace

void Scanim::initialize() {
  pf::Runtime& rt = game_.runtime();
  const float cx = pf::Runtime::kContentWidth / 2, cy = pf::Runtime::kContentHeight / 2;

  pf::Group& backdrop = rt.stage().add<pf::Group>();
  auto& bg = backdrop.add<pf::Image>("menuscreen/bg3.jpg", 473, 779);
  bg.x = cx;
  bg.y = cy;
  backdrop.alpha = kHidden;
  backdrop_ = pf::Ref<pf::Group>(backdrop);

  TitleGroup& title = rt.stage().add<TitleGroup>();
  // The order of these additions fixes the child numbers that tick relies on: the rings of 280,
  // 230 and 180 become children 1 to 3, the pest 4 and the logo 5.
  for (float size : {280.0f, 230.0f, 180.0f}) {
    auto& ring = title.add<pf::Image>("menuscreen/jewels.png", size, size);
    ring.x = kTitleX;
    ring.y = kTitleY;
  }
  auto& pest = title.add<pf::Image>("menuscreen/pest.png", 220, 220);
  pest.x = kTitleX;
  pest.y = kTitleY;
  auto& logo = title.add<pf::Image>("menuscreen/logo.png", 250, 60);
  logo.x = kTitleX;
  logo.y = kLogoY;
  title.alpha = kHidden;
  title_ = pf::Ref<TitleGroup>(title);

  title.logodistort = tasks_.add(rt.performWithDelay(kTickMs, [this](const pf::TimerEvent&) { tick(); }, 0));
}

void Scanim::tick() {
  if (!title_) return;
  const double t = game_.runtime().system().millis() / 1000.0;
  // The scale is worked out from the clock, not added up, so a late tick leaves no lasting error:
  // the width runs from 0.87 to 0.93 and the height from 0.85 to 0.95.
  if (pf::DisplayObject* logo = title_->child(kLogo)) {
    logo->xScale = static_cast<float>(0.9 + 0.03 * std::sin(4 * t));
    logo->yScale = static_cast<float>(0.9 + 0.05 * std::cos(4.2 * t));
  }
  // At ten ticks a second the inner ring's -3 makes 30 degrees a second.
  for (int i = kOuterRing; i <= kPest; ++i)
    if (pf::DisplayObject* c = title_->child(i)) c->rotation += kTurnPerTick[i - 1];
}

void Scanim::fadein(pf::TransitionList& list) {
  pf::Runtime& rt = game_.runtime();
  for (pf::DisplayObject* g : {static_cast<pf::DisplayObject*>(title_.get()), static_cast<pf::DisplayObject*>(backdrop_.get())}) {
    if (!g) continue;
    pf::Tween tw;
    tw.alpha = 1;
    tw.time = kFadeInMs;
    list.add(rt.transitionTo(*g, std::move(tw)));
  }
}

void Scanim::popTitleLogo(const std::string& direction) {
  if (!title_) return;
  pf::Runtime& rt = game_.runtime();
  const bool down = direction == "down";
  if (down) {
    rt.resumeTimer(title_->logodistort);
  } else {
    rt.pauseTimer(title_->logodistort);
    if (!game_.gameconfig().nosfx()) game_.particles().pausemainscreen();
  }
  // An earlier fade may still be running within its 500 ms; left alone, it would pull the same
  // alpha the other way.
  logofade_.cancel();
  if (pf::DisplayObject* logo = title_->child(kLogo)) {
    pf::Tween tw;
    tw.alpha = down ? 1.0f : kHidden;
    tw.time = kLogoFadeMs;
    logofade_ = tasks_.add(rt.transitionTo(*logo, std::move(tw)));
  }
  if (down) game_.keysound().scrapeturn();
}

void Scanim::toggleanimators(const std::string& state) {
  if (!title_) return;
  pf::Runtime& rt = game_.runtime();
  for (auto& c : title_->children()) {
    pf::TaskRef* idle = findlightuptimer(*c);
    if (!idle || !idle->active()) continue;
    if (state == "on")
      rt.resumeTimer(*idle);
    else
      rt.pauseTimer(*idle);
  }
}

bool Scanim::titleturning() const {
  if (!title_) return false;
  auto t = title_->logodistort.lock();
  return t && t->alive() && !t->paused;
}

}  // namespace game
