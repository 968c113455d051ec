// assetgen: writes every image, sound and voice that assets/manifest.txt
// lists, each image also at twice the size as its "@2x" twin.
//   assetgen --assets DIR [--contact DIR] [--only PREFIX]
#include <filesystem>
#include <iostream>
#include <set>
#include <string>

#include "art.h"
#include "image_out.h"
#include "manifest.h"
#include "sound.h"

using namespace assetgen;

namespace {

// "a/pop.mp3" gives "pop". Without a slash, npos + 1 wraps to 0, so the name starts at the first
// character.
std::string base_name(const std::string& path) {
  auto slash = path.rfind('/');
  auto dot = path.rfind('.');
  return path.substr(slash + 1, dot - slash - 1);
}

// Searching backwards from position 0 can match only at the start. An empty head matches every
// string, which is how a run without --only covers the whole manifest.
bool starts_with(const std::string& s, const std::string& head) { return s.rfind(head, 0) == 0; }

}  // namespace

int main(int argc, char** argv) {
  std::string assets, contact, only;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i];
    if (flag == "--assets") assets = argv[i + 1];
    else if (flag == "--contact") contact = argv[i + 1];
    else if (flag == "--only") only = argv[i + 1];
    else {
      std::cerr << "unknown flag " << flag << "\n";
      return 2;
    }
  }
  if (assets.empty()) {
    std::cerr << "usage: assetgen --assets DIR [--contact DIR] [--only PREFIX]\n";
    return 2;
  }
  try {
    auto manifest = load_manifest(assets + "/manifest.txt");
    load_fonts(assets + "/fonts");
    Art art;
    add_piece_art(art);
    add_board_art(art);
    add_effect_art(art);
    add_menu_art(art);
    add_manual_art(art);

    // Problems are counted rather than thrown, so one run reports them all and still writes what
    // it can; the count decides the exit code at the end.
    int problems = 0;
    std::set<std::string> listed;
    std::vector<std::string> images;
    // Sizes are set for every image before anything is rendered, even those --only leaves out,
    // because the manual pages draw other images that may stand later in the manifest.
    for (auto& e : manifest) {
      listed.insert(e.path);
      if (e.kind == "image") {
        art.set_size(e.path, e.width, e.height, e.frames);
        images.push_back(e.path);
      }
    }
    for (auto& p : art.paths())
      if (!listed.count(p)) {
        std::cerr << "drawn but not in the manifest: " << p << "\n";
        ++problems;
      }

    for (auto& e : manifest) {
      if (!starts_with(e.path, only)) continue;
      std::string file = assets + "/" + e.path;
      if (e.kind == "image") {
        if (!art.has(e.path)) {
          std::cerr << "no drawing for " << e.path << "\n";
          ++problems;
          continue;
        }
        for (int scale : {1, 2}) {
          cairo_surface_t* s = art.render(e.path, scale);
          write_image(s, scale == 1 ? file : assets + "/" + twin2x(e.path));
          cairo_surface_destroy(s);
        }
      } else if (e.kind == "sound") {
        std::string name = base_name(e.path);
        if (!has_sound(name)) {
          std::cerr << "no sound for " << e.path << "\n";
          ++problems;
          continue;
        }
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        write_mp3(make_sound(name), file, 0.3);
      } else if (e.kind == "voice") {
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        write_mp3(speak(e.text), file, 0.3);
      } else if (e.kind == "font" && !std::filesystem::exists(file)) {
        // Fonts are only checked for, not produced here.
        std::cerr << "missing font " << e.path << " (scripts/assets bundles it)\n";
        ++problems;
      }
    }
    if (!contact.empty()) {
      std::vector<std::string> drawn;
      // Images without a drawing were merely counted above, so they have to be left out before the
      // sheets try to render them.
      for (auto& p : images)
        if (art.has(p) && starts_with(p, only)) drawn.push_back(p);
      write_contact_sheets(art, drawn, contact);
    }
    // The exit code is 1 for counted problems or an exception, and 2 for bad arguments.
    if (problems) {
      std::cerr << problems << " problem(s)\n";
      return 1;
    }
  } catch (const std::exception& ex) {
    std::cerr << "assetgen: " << ex.what() << "\n";
    return 1;
  }
  return 0;
}
