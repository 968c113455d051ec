/*
 * Turns cairo surfaces into files and lays out contact sheets for viewing many images together.
 * write_image creates the folder, then sends names ending in .jpg through libjpeg and the rest
 * through cairo's PNG writer. The sheet writer groups paths by their first folder, renders each
 * image through Art, shrinks it to fit a cell and saves the finished sheet through write_image. A
 * file that cannot be opened for JPEG, or a PNG that cairo fails to write, raises a runtime_error.
 */
#include "image_out.h"

#include <jpeglib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <algorithm>
#include <map>
#include <stdexcept>

namespace assetgen {

namespace {

void write_jpeg(cairo_surface_t* s, const std::string& file) {
  int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  int stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  FILE* out = std::fopen(file.c_str(), "wb");
  if (!out) throw std::runtime_error("cannot write " + file);
  jpeg_compress_struct info;
  jpeg_error_mgr err;
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, out);
  info.image_width = w;
  info.image_height = h;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // The defaults depend on the colour space set above and overwrite the quality and coding
  // settings, so this call has to stand between them.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 86, TRUE);
  info.optimize_coding = TRUE;
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row(static_cast<size_t>(w) * 3);
  for (int y = 0; y < h; ++y) {
    // Rows are located by stride, which may be larger than w * 4. A pixel is one 32-bit word, so
    // shifting works whatever the byte order: 0xff8040c0 gives 0x80, 0x40, 0xc0.
    auto* px = reinterpret_cast<const std::uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < w; ++x) {  // opaque pages: premultiplication does not matter
      row[x * 3] = (px[x] >> 16) & 0xff;
      row[x * 3 + 1] = (px[x] >> 8) & 0xff;
      row[x * 3 + 2] = px[x] & 0xff;
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::fclose(out);
}

// The length test comes first because the subtraction would wrap round for a string shorter than
// the tail.
bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

void write_image(cairo_surface_t* s, const std::string& file) {
  std::filesystem::create_directories(std::filesystem::path(file).parent_path());
  if (ends_with(file, ".jpg")) {
    write_jpeg(s, file);
  } else if (cairo_surface_write_to_png(s, file.c_str()) != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error("cannot write " + file);
  }
}

void write_contact_sheets(const Art& art, const std::vector<std::string>& paths,
                          const std::string& dir) {
  std::map<std::string, std::vector<std::string>> groups;
  for (auto& p : paths) {
    auto slash = p.find('/');
    groups[slash == std::string::npos ? "top" : p.substr(0, slash)].push_back(p);
  }
  std::filesystem::create_directories(dir);
  for (auto& [group, list] : groups) {
    // cells sized to the group's typical image at 2x; larger ones are shrunk
    std::vector<double> dims;
    for (auto& p : list) dims.push_back(std::max(art.entry(p).width, art.entry(p).height));
    std::sort(dims.begin(), dims.end());
    // The median of the longer sides sets the cell, so one huge image does not inflate the sheet.
    // A median of 64 gives 153.6, then 1500 / 169.6 makes 8 columns, and ten images need (10 + 7)
    // / 8 = 2 rows.
    double cell = std::clamp(2.4 * dims[dims.size() / 2], 96.0, 620.0);
    int cols = std::max(1, static_cast<int>(1500 / (cell + 16)));
    int rows = (static_cast<int>(list.size()) + cols - 1) / cols;
    double cw = cell + 16, ch = cell + 36;
    auto* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(cols * cw),
                                             static_cast<int>(rows * ch));
    cairo_t* cr = cairo_create(sheet);
    cairo_set_source_rgb(cr, 0.3, 0.3, 0.34);
    cairo_paint(cr);
    for (size_t i = 0; i < list.size(); ++i) {
      double x = (i % cols) * cw + 8, y = (i / cols) * ch + 8;
      // The squares may run past the cell, but by less than 16 pixels, which the gap between cells
      // absorbs.
      for (int cy = 0; cy < cell / 16; ++cy)
        for (int cx = 0; cx < cell / 16; ++cx) {
          double v = ((cx + cy) % 2) ? 0.62 : 0.78;
          cairo_set_source_rgb(cr, v, v, v);
          cairo_rectangle(cr, x + cx * 16, y + cy * 16, 16, 16);
          cairo_fill(cr);
        }
      auto& e = art.entry(list[i]);
      cairo_surface_t* img = art.render(list[i], 2);
      // The render is at twice the size, hence the 2.0. With a cell of 153.6 a 100 pixel image
      // gets k = 0.768; smaller ones stop at 1 and are not enlarged.
      double k = std::min(1.0, cell / (2.0 * std::max(e.width, e.height)));
      cairo_save(cr);
      cairo_translate(cr, x + (cell - 2 * e.width * k) / 2, y + (cell - 2 * e.height * k) / 2);
      cairo_scale(cr, k, k);
      cairo_set_source_surface(cr, img, 0, 0);
      cairo_paint(cr);
      cairo_restore(cr);
      cairo_surface_destroy(img);
      use_face(cr, Face::Slab, 11);
      // For a path without a slash, npos + 1 wraps to 0 and the whole name is kept.
      std::string name = list[i].substr(list[i].find('/') + 1);
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_move_to(cr, x, y + cell + 18);
      cairo_show_text(cr, (name + " " + std::to_string(e.width) + "x" + std::to_string(e.height)).c_str());
    }
    cairo_destroy(cr);
    write_image(sheet, dir + "/contact_" + group + ".png");
    cairo_surface_destroy(sheet);
  }
}

}  // namespace assetgen
