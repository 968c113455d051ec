// The asset manifest, assets/manifest.txt: every file the generator writes,
// with the pixel size of each image. The generator draws from it and the
// asset test checks the committed files against it.
#pragma once

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace assetgen {

struct ManifestEntry {
  std::string kind;  // "image", "sound", "voice" or "font"
  std::string path;  // relative to assets/
  int width = 0;     // images: 1x size in pixels
  int height = 0;
  int frames = 1;    // images: frames of a one-row sheet
  std::string text;  // voices: what is spoken
};

// "menuscreen/bg3.jpg" -> "menuscreen/bg3@2x.jpg"
inline std::string twin2x(const std::string& path) {
  auto dot = path.rfind('.');
  return path.substr(0, dot) + "@2x" + path.substr(dot);
}

inline std::vector<ManifestEntry> parse_manifest(std::istream& in) {
  std::vector<ManifestEntry> out;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    ManifestEntry e;
    fields >> e.kind >> e.path;
    bool ok = !e.path.empty();
    if (e.kind == "image") {
      ok = ok && static_cast<bool>(fields >> e.width >> e.height) && e.width > 0 && e.height > 0;
      if (ok && !(fields >> e.frames)) e.frames = 1;
      ok = ok && e.frames > 0 && e.width % e.frames == 0;
    } else if (e.kind == "voice") {
      std::getline(fields >> std::ws, e.text);
      ok = ok && !e.text.empty();
    } else if (e.kind != "sound" && e.kind != "font") {
      ok = false;
    }
    if (!ok) throw std::runtime_error("manifest line " + std::to_string(number) + ": " + line);
    out.push_back(e);
  }
  return out;
}

inline std::vector<ManifestEntry> load_manifest(const std::string& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error("cannot read " + file);
  return parse_manifest(in);
}

}  // namespace assetgen
