/*
 * Builds the settings records of the two earlier level screens. Both start from one shared set of
 * values, and each then sets the few fields that are its own. No state is kept, so every call
 * returns a fresh record that the caller may change.
 */
#include "earlier/earlier_screens.h"

namespace game {

namespace {

// What the two earlier screens share.
LevelVariant earlier() {
  LevelVariant v;
  v.levelstartad = false;
  v.haspest = false;
  v.wormmax = 3;
  v.memoryreadout = true;
  v.levelstatistics = true;
  v.fallrandom = 150;
  v.fallextra = 100;
  v.fallsettle = false;
  v.mysteryinset = 0;
  v.boardloss = false;
  v.encoretestscells = false;
  v.voiceone = 3;
  v.voicetwo = 5;
  v.endpanelprepare = false;
  v.endpanelpause = false;
  v.colourbombpirate = true;
  v.wrapperheld = false;
  v.bellforblue = true;
  v.cratedrums = true;
  v.icingballoon = true;
  v.scarabdust = false;
  v.swapback = false;
  v.spininterval = false;
  v.objectiveclose = "skins/btnplay.png";
  v.introvoice = "intro";
  v.crownword = "Candy Cane";
  v.scarabword = "Angel";
  v.goldframeword = "Wreath";
  v.falconword = "Penguin Skip";
  v.objectivewords = {" Candy cane", " angel", ". Get the Wreath.", ". Skip Penguin "};
  return v;
}

}  // namespace

LevelVariant levelcopyvariant() {
  LevelVariant v = earlier();
  v.memorysize = 15;
  v.memoryts = false;
  v.scorerollpercent = 20;
  v.falleasing = pf::Easing::outBounce;
  return v;
}

// Sets neither memoryts nor scorerollpercent, so both keep the values a new LevelVariant starts
// with, unlike in levelcopyvariant().
LevelVariant levelcopy2variant() {
  LevelVariant v = earlier();
  v.memorysize = 11;
  v.falleasing = pf::Easing::inOutBounce;
  return v;
}

}  // namespace game
