#include "app/gameconfig.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>

#include "app/game.h"
#include "app/keysound.h"
#include "level/play/level.h"
#include "level/rules/format.h"
#include "level/play/level_table.h"
#include "platform/files.h"
#include "platform/network.h"
#include "platform/random.h"
#include "platform/runtime.h"
#include "platform/sequence.h"
#include "platform/system.h"

namespace game {

using pf::OrderedJson;
using storedshape::kLevelsPerMode;
using storedshape::kModes;
using storedshape::levelEntryOk;
using storedshape::levelsShapeOk;
using storedshape::settingsShapeOk;

namespace {
std::string modeKey(int m) { return std::to_string(m); }
}  // namespace

// ---------------------------------------------------------------- stored files: shapes

bool storedshape::settingsShapeOk(const OrderedJson& v) {
  if (!v.is_object()) return false;
  for (const char* k : storedshape::kToggleKeys)
    if (!v.contains(k) || !v[k].is_string()) return false;
  return true;
}

bool storedshape::levelEntryOk(const OrderedJson& e) {
  return e.is_object() && e.contains("unlocked") && e["unlocked"].is_string() && e.contains("score") &&
         e["score"].is_number();
}

// Every mode and level entry that is there has the form the game reads; missing ones are fine
// (they read as locked with score 0), and keys the game does not know are left alone.
bool storedshape::levelsShapeOk(const OrderedJson& v) {
  if (!v.is_object()) return false;
  for (int m = 1; m <= kModes; ++m) {
    auto it = v.find(modeKey(m));
    if (it == v.end()) continue;
    if (!it->is_object()) return false;
    for (int n = 1; n <= kLevelsPerMode; ++n) {
      auto e = it->find(std::to_string(n));
      if (e != it->end() && !levelEntryOk(*e)) return false;
    }
  }
  return true;
}

namespace {


// What the templates hold, for when even the template cannot be read.
OrderedJson defaultSettings() {
  OrderedJson v = OrderedJson::object();
  for (const char* k : storedshape::kToggleKeys) v[k] = toggle::on;
  return v;
}

OrderedJson defaultLevels() {
  OrderedJson v = OrderedJson::object();
  for (int m = 1; m <= kModes; ++m) {
    OrderedJson mode = OrderedJson::object();
    for (int n = 1; n <= kLevelsPerMode; ++n)
      mode[std::to_string(n)] = {{"unlocked", n == 1 ? flag::T : flag::F}, {"score", 0}};
    v[modeKey(m)] = std::move(mode);
  }
  return v;
}

std::optional<int> parseLevelNumber(const std::string& text) {
  try {
    std::size_t used = 0;
    int n = std::stoi(text, &used);
    if (used != text.size()) return std::nullopt;
    return n;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

bool validMode(const std::string& mode) {
  for (int m = 1; m <= kModes; ++m)
    if (mode == modeKey(m)) return true;
  return false;
}

// A level's progress as an entry of the file holds it; one of the wrong form reads as locked
// with score 0.
LevelStat statOf(const OrderedJson& e) {
  LevelStat out;
  if (!levelEntryOk(e)) return out;
  out.unlocked = e["unlocked"].get<std::string>();
  out.score = static_cast<long long>(std::llround(e["score"].get<double>()));
  return out;
}

// A mode's entry of the progress, made an object when it is not one.
OrderedJson& modeEntry(OrderedJson& stored, const std::string& mode) {
  OrderedJson& m = stored[mode];
  if (!m.is_object()) m = OrderedJson::object();
  return m;
}

// A level's entry of a mode, made locked with score 0 when it is missing or of the wrong form.
OrderedJson& levelEntry(OrderedJson& mode, int level) {
  OrderedJson& e = mode[std::to_string(level)];
  if (!levelEntryOk(e)) {
    const LevelStat missing;
    e = {{"unlocked", missing.unlocked}, {"score", missing.score}};
  }
  return e;
}

// ---------------------------------------------------------------- tweens

// Starts a transition and hands it to the caller's list.
pf::TaskRef tween(pf::DisplayObject& obj, pf::Tween tw, pf::TransitionList& list) {
  pf::Runtime* rt = obj.runtime();
  if (!rt) return {};
  pf::TaskRef t = rt->transitionTo(obj, std::move(tw));
  list.add(t);
  return t;
}

pf::Tween timed(double ms, std::function<void()> done) {
  pf::Tween tw;
  tw.time = ms;
  tw.onComplete = std::move(done);
  return tw;
}

pf::Tween moveTo(float x, float y, double ms, std::function<void()> done) {
  pf::Tween tw = timed(ms, std::move(done));
  tw.x = x;
  tw.y = y;
  return tw;
}

pf::Tween yTo(float y, double ms, std::function<void()> done = {}) {
  pf::Tween tw = timed(ms, std::move(done));
  tw.y = y;
  return tw;
}

pf::Tween scaleTo(float s, double ms, std::function<void()> done) {
  pf::Tween tw = timed(ms, std::move(done));
  tw.xScale = s;
  tw.yScale = s;
  return tw;
}

// One half of the endless bob: up 5 units or back down, then the other half.
void bob(pf::Ref<pf::DisplayObject> obj, pf::TransitionList* list, float y0, bool up) {
  if (!obj) return;
  tween(*obj, yTo(up ? y0 - 5 : y0, 1000, [obj, list, y0, up] { bob(obj, list, y0, !up); }), *list);
}

struct Shake {
  pf::Ref<pf::DisplayObject> obj;
  pf::TransitionList* list;
  float x0, y0;
  int range;
  double ms;
  std::function<void()> done;  // after the last move
};

// Move i of the shake (1 to 10 about the place, 11 back to it).
void shakeMove(Shake s, int i) {
  if (!s.obj) return;
  pf::Runtime& rt = *s.obj->runtime();
  if (i > 10) {
    tween(*s.obj, moveTo(s.x0, s.y0, s.ms, s.done), *s.list);
    return;
  }
  pf::Random& r = rt.random();
  int range = std::max(1, s.range);
  int a = r.random(range), b = r.random(range), c = r.random(10), d = r.random(10);
  float x = s.x0 + static_cast<float>(a - b), y = s.y0 + static_cast<float>(c - d);
  tween(*s.obj, moveTo(x, y, s.ms, [s, i] { shakeMove(s, i + 1); }), *s.list);
}

}  // namespace

// ---------------------------------------------------------------- records

LevelStat LevelMenuStats::stat(const std::string& mode, int n) const {
  auto m = stored.find(mode);
  if (m == stored.end() || !m->is_object()) return {};
  auto e = m->find(std::to_string(n));
  return e == m->end() ? LevelStat{} : statOf(*e);
}

Gameconfig::Gameconfig(Game& g) : game_(g) {}

Gameconfig::~Gameconfig() {
  floatTransitions_.cancelAll();
  floatTimers_.cancelAll();
}

void Gameconfig::setEnv() {
  const std::string platform = game_.runtime().system().platformName();
  if (platform == "Android" || platform == "iPhone OS" || platform == "Win" || platform == "Mac OS X") adj_ = {};
}

FontList Gameconfig::getfont() const {
  return {"Rockwell", "Architects Daughter", "Gill Sans MT Condensed", "Rockwell", "Wolf's Bane II Academy"};
}

void Gameconfig::ShowLog(const std::string& message) const {
  std::cout << game_.runtime().wallSeconds() << " : " << message << std::endl;
}

// ---------------------------------------------------------------- stored settings and progress

bool Gameconfig::CopyToDocuments(const std::string& name) {
  pf::Files& files = game_.runtime().files();
  auto text = files.read(name, pf::BaseDir::Resource);
  return text && files.write(name, *text);
}

OrderedJson Gameconfig::openStored(const std::string& name, bool (*shapeOk)(const OrderedJson&),
                                   OrderedJson (*fallback)(), bool* rebuilt) {
  if (rebuilt) *rebuilt = false;
  // A file that is there but cannot be read holds the player's data all the same: it is left
  // where it is, never written over this run, and said once.
  if (leftAlone_.count(name)) return fallback();
  pf::Files& files = game_.runtime().files();
  // Another copy of the game may be setting the same damaged file aside.
  const pf::Files::Lock lock = files.lock(name);
  pf::Files::ReadError why = pf::Files::ReadError::none;
  auto readDecoded = [&]() -> std::optional<OrderedJson> {
    auto text = files.read(name, pf::BaseDir::Documents, &why);
    if (!text) return std::nullopt;
    return pf::decodeJson(*text);
  };
  std::optional<OrderedJson> value = readDecoded();
  if (why == pf::Files::ReadError::missing) {
    if (rebuilt) *rebuilt = true;
    CopyToDocuments(name);
    value = readDecoded();
  }
  if (value && shapeOk(*value)) return *value;

  if (why == pf::Files::ReadError::unreadable) {
    leftAlone_.insert(name);
    std::cout << name << ": the file cannot be read; playing on the built-in defaults and leaving it as it is"
              << std::endl;
    return fallback();
  }
  if (why == pf::Files::ReadError::none) {
    // A damaged file is kept for a look later, beside any kept before, and replaced by a
    // fresh copy of the template. One that cannot be moved (a read-only folder) may be all the
    // player has: it stays as it is, as a file that cannot be read does.
    const std::string aside = files.freeName(name + ".bad");
    if (!files.rename(name, aside)) {
      leftAlone_.insert(name);
      std::cout << name << ": cannot be read as the game's data, and setting it aside as " << aside
                << " failed (" << files.lastError()
                << "); playing on the built-in defaults and leaving it as it is" << std::endl;
      return fallback();
    }
    std::cout << name << ": cannot be read as the game's data; kept as " << aside
              << " and started again from the template" << std::endl;
  } else {
    std::cout << name << ": the template could not be copied; using the built-in defaults" << std::endl;
  }
  if (rebuilt) *rebuilt = true;
  if (CopyToDocuments(name)) {
    value = readDecoded();
    if (value && shapeOk(*value)) return *value;
  }
  OrderedJson v = fallback();
  writeStored(name, v);
  return v;
}

void Gameconfig::cleanStoredTemporaries() {
  game_.runtime().files().removeStaleTemporaries({kSettingsFile, kLevelsFile});
}

bool Gameconfig::writeStored(const std::string& name, const OrderedJson& value, bool say) {
  if (leftAlone_.count(name)) return false;
  pf::Files& files = game_.runtime().files();
  if (files.write(name, pf::encodeJson(value, 2))) return true;
  if (say) std::cout << name << ": could not be saved (" << files.lastError() << ")" << std::endl;
  return false;
}

void Gameconfig::noteSave(bool ok, bool& pending) {
  pending = !ok;
  if (ok || notSavedShown_) return;
  notSavedShown_ = true;
  game_.runtime().system().showAlert(kNotSavedTitle, kNotSavedMessage, {kNotSavedButton});
}

void Gameconfig::retryProgressSave() {
  if (!progressPending_) return;
  const pf::Files::Lock lock = game_.runtime().files().lock(kLevelsFile);
  readProgress();
}

void Gameconfig::retrySettingsSave() {
  if (settingsPending_ && settings_) saveHeldSettings();
}

UserSettings Gameconfig::loadSettings() {
  retryProgressSave();
  retrySettingsSave();
  UserSettings s;
  s.stored = openStored(kSettingsFile, settingsShapeOk, defaultSettings);
  s.soundstate = s.stored["soundstate"].get<std::string>();
  s.musicstate = s.stored["musicstate"].get<std::string>();
  s.bannerstate = s.stored["bannerstate"].get<std::string>();
  s.hintstate = s.stored["hintstate"].get<std::string>();
  return s;
}

const UserSettings& Gameconfig::openSettings() {
  settings_ = loadSettings();
  config_.soundstate = settings_->soundstate;
  config_.musicstate = settings_->musicstate;
  config_.bannerstate = settings_->bannerstate;
  config_.hintstate = settings_->hintstate;
  game_.keysound().checksound();
  return *settings_;
}

// The settings are the run's own: the copy that saves last decides them, so a save writes the
// held record whole and merges nothing from the file.
void Gameconfig::saveSettings() {
  retryProgressSave();
  if (!settings_) settings_ = loadSettings();  // keeps the keys the file already holds
  UserSettings& s = *settings_;
  s.soundstate = config_.soundstate;
  s.musicstate = config_.musicstate;
  s.bannerstate = config_.bannerstate;
  s.hintstate = config_.hintstate;
  s.stored["soundstate"] = s.soundstate;
  s.stored["musicstate"] = s.musicstate;
  s.stored["bannerstate"] = s.bannerstate;
  s.stored["hintstate"] = s.hintstate;
  saveHeldSettings();
}

void Gameconfig::saveHeldSettings() {
  if (leftAlone_.count(kSettingsFile)) {
    settingsPending_ = false;
    return;
  }
  noteSave(writeStored(kSettingsFile, settings_->stored, !settingsPending_), settingsPending_);
}

void Gameconfig::learn(const OrderedJson& stored) {
  for (int m = 1; m <= kModes; ++m) {
    auto mode = stored.find(modeKey(m));
    if (mode == stored.end() || !mode->is_object()) continue;
    for (int n = 1; n <= kLevelsPerMode; ++n) {
      auto e = mode->find(std::to_string(n));
      if (e == mode->end()) continue;
      const LevelStat s = statOf(*e);
      if (s.unlocked != flag::T && s.score <= 0) continue;
      KnownLevel& k = known_[{modeKey(m), n}];
      k.unlocked = k.unlocked || s.unlocked == flag::T;
      k.score = std::max(k.score, s.score);
    }
  }
}

bool Gameconfig::mergeKnown(OrderedJson& stored) const {
  bool changed = false;
  OrderedJson* mode = nullptr;
  const std::string* modeId = nullptr;
  for (const auto& [at, k] : known_) {  // in mode order: each mode is looked up once
    if (!modeId || *modeId != at.first) {
      mode = &modeEntry(stored, at.first);
      modeId = &at.first;
    }
    auto e = mode->find(std::to_string(at.second));
    const LevelStat now = e == mode->end() ? LevelStat{} : statOf(*e);
    const bool open = k.unlocked && now.unlocked != flag::T, raise = k.score > now.score;
    if (!open && !raise) continue;
    OrderedJson& entry = levelEntry(*mode, at.second);
    if (open) entry["unlocked"] = flag::T;
    if (raise) entry["score"] = k.score;
    changed = true;
  }
  return changed;
}

OrderedJson Gameconfig::readProgress() {
  bool rebuilt = false;
  OrderedJson v = openStored(kLevelsFile, levelsShapeOk, defaultLevels, &rebuilt);
  learn(v);
  if (rebuilt || progressPending_) saveProgress(v, mergeKnown(v));
  return v;
}

void Gameconfig::saveProgress(const OrderedJson& stored, bool changed) {
  // Nothing to write: the file holds all the run knows, or it is one left alone.
  if (!changed || leftAlone_.count(kLevelsFile)) {
    progressPending_ = false;
    return;
  }
  noteSave(writeStored(kLevelsFile, stored, !progressPending_), progressPending_);
}

LevelMenuStats Gameconfig::openLevelMenuStats() {
  retrySettingsSave();
  const pf::Files::Lock lock = game_.runtime().files().lock(kLevelsFile);
  return LevelMenuStats{readProgress()};
}

const LevelMenuStats& Gameconfig::getGamelevels() {
  levelsCache_ = openLevelMenuStats();
  return levelsCache_;
}

OrderedJson Gameconfig::getLevel(const std::string& mode) const {
  auto it = levelsCache_.stored.find(mode);
  return it == levelsCache_.stored.end() ? OrderedJson() : *it;
}

std::optional<int> Gameconfig::HasNextLevel(int n) const {
  if (n + 1 >= 1 && n + 1 <= game_.levels().count()) return n + 1;
  return std::nullopt;
}

std::optional<int> Gameconfig::HasNextLevel(const std::string& n) const {
  auto v = parseLevelNumber(n);
  return v ? HasNextLevel(*v) : std::nullopt;
}

CompletionResult Gameconfig::UpdateLevelCompletion(const std::string& mode, int n, long long score) {
  CompletionResult result;
  if (!validMode(mode) || n < 1) {
    std::cout << "UpdateLevelCompletion: no progress is kept for mode \"" << mode << "\" level " << n << std::endl;
    return result;
  }
  // The file is read, changed and replaced under its lock, so that a copy of the game saving
  // at the same moment waits for this save and then builds on it.
  const pf::Files::Lock lock = game_.runtime().files().lock(kLevelsFile);
  retrySettingsSave();
  LevelMenuStats stats{readProgress()};
  OrderedJson& modeStats = modeEntry(stats.stored, mode);
  const std::optional<int> next = HasNextLevel(n);
  bool changed = false;

  const long long old = stats.stat(mode, n).score;
  if (old < score || old == 0) {
    levelEntry(modeStats, n)["score"] = score;
    result.hiscore = flag::T;
    changed = true;
    KnownLevel& k = known_[{mode, n}];
    k.score = std::max(k.score, score);
  }
  if (next && stats.stat(mode, *next).unlocked == flag::F) {
    levelEntry(modeStats, *next)["unlocked"] = flag::T;
    changed = true;
    known_[{mode, *next}].unlocked = true;
  }
  changed = mergeKnown(stats.stored) || changed;
  saveProgress(stats.stored, changed);
  return result;
}

CompletionResult Gameconfig::UpdateLevelCompletion(const std::string& mode, const std::string& n, long long score) {
  auto v = parseLevelNumber(n);
  if (!v) {
    std::cout << "UpdateLevelCompletion: \"" << n << "\" is not a level number" << std::endl;
    return {};
  }
  return UpdateLevelCompletion(mode, *v, score);
}

// ---------------------------------------------------------------- display services

namespace {

// The hooks that other modules hang on display objects.
void runHooks(Level& level, pf::DisplayObject& o) {
  if (hasbutton(o)) level.removeListener(o);
  auto end = [](pf::TaskRef& t) {
    t.cancel();
    t.reset();
  };
  if (auto* piece = pf::objectas<CandyPiece>(&o)) {
    end(piece->pesttimer);
    end(piece->bombtimer);
  }
  if (pf::TaskRef* idle = findlightuptimer(o)) end(*idle);
}

void release(Level& level, pf::DisplayObject& o) {
  // Bitmap-font text goes with its object: there is no separate glyph store to free.
  if (Control* c = findcontrol(o); c && c->isBitmapText) c->isBitmapText = false;
  runHooks(level, o);
  o.removeSelf();
}

bool visitsChildren(const pf::DisplayObject& o) { return o.isGroup() && o.name != "FXText"; }

// Removes every child of a group, the first (lowest) first.
template <class Visit>
void eachFirstChild(pf::Group& g, Visit visit) {
  while (g.numChildren() > 0) {
    pf::DisplayObject* first = g.child(1);
    auto keep = first->shared_from_this();
    visit(*first);
    if (g.child(1) == first) break;  // a hook put it back: give up rather than loop
  }
}

void visit(Level& level, pf::DisplayObject& o, int depth) {
  if (visitsChildren(o)) {
    if (depth < 4) {
      eachFirstChild(static_cast<pf::Group&>(o), [&](pf::DisplayObject& c) { visit(level, c, depth + 1); });
    } else {
      std::cout << "im here needs to clean this" << std::endl;
    }
  }
  release(level, o);
}

}  // namespace

void Gameconfig::groupClean(pf::DisplayObject& g) {
  auto keep = g.shared_from_this();
  Level& level = game_.level();
  if (g.isGroup())
    eachFirstChild(static_cast<pf::Group&>(g), [&](pf::DisplayObject& c) { visit(level, c, 1); });
  release(level, g);
}

void Gameconfig::popdot(pf::TransitionList& list, pf::DisplayObject& obj, bool toFront, ActionObject action) {
  obj.xScale = obj.yScale = 0.01f;
  obj.alpha = 1;
  pf::Runtime* rt = obj.runtime();
  if (!rt) return;
  pf::Ref<pf::DisplayObject> ref(obj);
  pf::Tween grow = scaleTo(1.5f, 200, [ref, toFront] {
    if (toFront && ref) ref->toFront();
  });
  pf::sequence(*rt, list, obj, {std::move(grow), scaleTo(1, 200, {})}, std::move(action));
}

void Gameconfig::popdown(pf::TransitionList& list, pf::DisplayObject& obj) {
  const float y0 = obj.attach<RestingPlace>().origy = obj.y;
  obj.y = -400;
  if (pf::Runtime* rt = obj.runtime()) pf::sequence(*rt, list, obj, {yTo(y0 + 30, 300), yTo(y0 - 30, 100), yTo(y0, 150)});
}

void Gameconfig::shakeit(pf::TransitionList& list, pf::DisplayObject& obj, bool nofloat, int range, double ms,
                         ActionObject action) {
  pf::Ref<pf::DisplayObject> ref(obj);
  auto done = [this, ref, nofloat, action = std::move(action)] {
    if (action) action();
    if (!nofloat && ref) float_(floatTransitions_, floatTimers_, *ref);
  };
  shakeMove(Shake{ref, &list, obj.x, obj.y, range, ms, done}, 1);
}

void Gameconfig::float_(pf::TransitionList& list, pf::TimerList& timers, pf::DisplayObject& obj,
                        std::optional<double> delayMs) {
  pf::Runtime& rt = game_.runtime();
  const double delay = delayMs ? *delayMs : rt.random().random(1000);
  pf::Ref<pf::DisplayObject> ref(obj);
  const float y0 = obj.y;
  timers.add(rt.performWithDelay(delay, [ref, &list, y0](const pf::TimerEvent&) { bob(ref, &list, y0, true); }));
}

// ---------------------------------------------------------------- formatting

std::string Gameconfig::comma_value(const std::string& text) { return game::comma_value(text); }
std::string Gameconfig::comma_value(double n) { return game::comma_value(n); }
std::string Gameconfig::FormatTime(long long seconds) { return game::FormatTime(seconds); }

// ---------------------------------------------------------------- network

bool Gameconfig::online(const std::string& message) {
  if (testNetworkConnection()) return true;
  game_.runtime().system().showAlert("Notification", message, {"OK"});
  return false;
}

bool Gameconfig::testNetworkConnection() {
  return game_.runtime().network().probe();
}

void inktext(pf::Text& t) { t.setFillColor(0.32f, 0.16f, 0.45f); }

}  // namespace game
