/*
 * Passes the name to the shared table reader, asking for the pestless form.
 */
#include "earlier/earlier_tables.h"

#include "level/play/level_table.h"

namespace game {

LevelTable loadearliertable(pf::Files& files, const std::string& name) {
  return readleveltable(files, name, TableForm::nopest);
}

}  // namespace game
