// Writing the drawn images: PNG through cairo, JPEG through libjpeg, and the
// contact sheets for looking at everything at once.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "art.h"

namespace assetgen {

void write_image(cairo_surface_t* s, const std::string& file);  // by the file's ending
// One sheet per folder of images, each image at 2x on a checkerboard with its name.
void write_contact_sheets(const Art& art, const std::vector<std::string>& paths,
                          const std::string& dir);

}  // namespace assetgen
