#include "app/object_records.h"

#include "level/play/pieces.h"

namespace game {

pf::TaskRef& lightuptimer(pf::DisplayObject& holder) {
  if (auto* piece = pf::objectas<CandyPiece>(&holder)) return piece->lightuptimer;
  return holder.attach<IdleMotion>().lightuptimer;
}

pf::TaskRef* findlightuptimer(pf::DisplayObject& holder) {
  if (auto* piece = pf::objectas<CandyPiece>(&holder)) return &piece->lightuptimer;
  IdleMotion* motion = holder.attached<IdleMotion>();
  return motion ? &motion->lightuptimer : nullptr;
}

}  // namespace game
