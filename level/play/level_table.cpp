/*
 * Reads the level table on the first call to any accessor and answers later calls from that stored
 * copy.
 */
#include "level/play/level_table.h"

#include <cstdio>

#include "app/game.h"
#include "platform/files.h"
#include "platform/runtime.h"

namespace game {

LevelTable readleveltable(pf::Files& files, const std::string& name, TableForm form) {
  return decodeleveltable(files.read(name, pf::BaseDir::Resource), name, form);
}

void Levels::load() {
  if (loaded_) return;
  // Set before the read, so a read that throws is not tried again.
  loaded_ = true;
  table_ = readleveltable(game_.runtime().files(), file, TableForm::live);
  for (const std::string& p : table_.problems) std::fprintf(stderr, "%s\n", p.c_str());
}

int Levels::count() {
  load();
  return static_cast<int>(table_.entries.size());
}

const LevelDef* Levels::entry(int n) {
  load();
  if (n < 1 || n > count()) return nullptr;
  // Level 1 is slot 0. A refused entry keeps its empty slot, so the levels after it keep their
  // numbers.
  const auto& slot = table_.entries[static_cast<std::size_t>(n - 1)];
  return slot ? &*slot : nullptr;
}

const std::vector<std::string>& Levels::problems() {
  load();
  return table_.problems;
}

}  // namespace game
