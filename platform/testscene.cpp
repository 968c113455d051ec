/*
 * Fills the caller's group with one hard-coded picture: an object is added, then placed and styled
 * through the reference that add returns. Nothing is cleared first, so a second call on the same
 * group adds a second set.
 */
#include "platform/testscene.h"

namespace pf {

void buildTestScene(Group& into) {
  auto& bg = into.add<Rect>(420, 620);
  bg.x = 160;
  bg.y = 240;
  bg.setFillGradient({0.15f, 0.1f, 0.35f, 1}, {0.45f, 0.15f, 0.4f, 1});

  auto& outer = into.add<Group>();
  outer.x = 90;
  outer.y = 110;
  outer.rotation = 15;
  auto& inner = outer.add<Group>();
  inner.xScale = 1.5f;
  inner.yScale = 1.5f;
  // Through its two parent groups the image ends up turned by 45 degrees (15 + 30) and 48 units
  // wide (32 * 1.5).
  auto& img = inner.add<Image>("movingimg/candya.png", 32, 32);
  img.rotation = 30;
  img.setFillColor(1, 0.8f, 0.6f);

  auto& grad = into.add<Rect>(120, 60);
  grad.x = 230;
  grad.y = 110;
  grad.setFillGradient({1, 0.9f, 0.2f, 1}, {0.9f, 0.3f, 0.1f, 1});
  grad.strokeWidth = 3;
  grad.setStrokeColor(1, 1, 1);

  auto& rr = into.add<RoundedRect>(140, 70, 14);
  rr.x = 90;
  rr.y = 240;
  rr.setFillColor(0.2f, 0.7f, 0.4f, 0.9f);
  rr.strokeWidth = 2;
  rr.setStrokeColor(0.05f, 0.3f, 0.1f);

  auto& c = into.add<Circle>(36);
  c.x = 240;
  c.y = 240;
  c.setFillColor(0.3f, 0.6f, 1);

  auto& ln = into.add<Line>(30, 330, 150, 380);
  // The line bends at (150, 380) and goes on to this third point.
  ln.append(290, 320);
  ln.strokeWidth = 6;
  ln.setStrokeColor(1, 0.4f, 0.7f);

  auto& t = into.add<Text>("PIRROWEN 2", "Rockwell", 28);
  t.x = 160;
  t.y = 420;
  t.setFillColor(1, 1, 0.85f);
  t.embossed = true;

  ImageSheet sheet{"movingimg/parrotsheet.png", 60, 60, 4};
  auto& sp = into.add<Sprite>(sheet, std::vector<SpriteSequence>{{"fly", 1, 4, 400, 0}}, 60, 60);
  sp.x = 270;
  sp.y = 420;
  sp.setFrame(2);
}

}  // namespace pf
