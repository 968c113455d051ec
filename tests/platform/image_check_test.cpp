// Image files from outside: their size read from the header alone, whether they run to their
// end, and whether they decode as that size.
#include "platform/image_check.h"

#include <gtest/gtest.h>

#include <string>

#include "support/image_files.h"

namespace {

using pf::ImageHeader;
using testsupport::ImageKind;

TEST(ImageCheck, TheHeaderGivesTheKindAndSize) {
  struct Case {
    ImageKind kind;
    int w, h;
  };
  for (const Case& c : {Case{ImageKind::png, 1, 1}, Case{ImageKind::png, 164, 79}, Case{ImageKind::png, 1024, 3},
                        Case{ImageKind::jpeg, 1, 1}, Case{ImageKind::jpeg, 164, 79}, Case{ImageKind::jpeg, 700, 20}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    const std::string bytes = testsupport::imageFile(c.w, c.h, c.kind);
    const auto h = pf::readImageHeader(bytes);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->kind, c.kind == ImageKind::png ? ImageHeader::Kind::png : ImageHeader::Kind::jpeg);
    EXPECT_EQ(h->width, c.w);
    EXPECT_EQ(h->height, c.h);
    EXPECT_TRUE(pf::imageReachesEnd(bytes, h->kind));
    EXPECT_TRUE(pf::decodesAs(bytes, *h));
    // A header that claims another size is no match for what decodes.
    EXPECT_FALSE(pf::decodesAs(bytes, ImageHeader{h->kind, c.w + 1, c.h}));
  }
}

// A huge picture's size is known from its first bytes: nothing needs to decode it to refuse it.
TEST(ImageCheck, AHugePictureIsMeasuredFromItsFirstBytes) {
  const std::string bomb = testsupport::blackPng(16000, 16000);
  EXPECT_LT(bomb.size(), 1u << 20);
  const auto h = pf::readImageHeader(std::string_view(bomb).substr(0, 33));
  ASSERT_TRUE(h);
  EXPECT_EQ(h->width, 16000);
  EXPECT_EQ(h->height, 16000);
  EXPECT_TRUE(pf::imageReachesEnd(bomb, h->kind));
}

TEST(ImageCheck, OtherFilesHaveNoSize) {
  std::string png = testsupport::imageFile(8, 8, ImageKind::png);
  std::string zeroWide = png;
  zeroWide.replace(16, 4, std::string(4, '\0'));
  std::string jpeg = testsupport::imageFile(8, 8, ImageKind::jpeg);
  // The frame header's height set to 0 (a size told only after the scan).
  std::string noHeight = jpeg;
  const std::size_t sof = noHeight.find("\xff\xc0");
  ASSERT_NE(sof, std::string::npos);
  noHeight[sof + 5] = noHeight[sof + 6] = '\0';
  const std::string cases[] = {"",
                               "GIF89a\x10\x00\x10\x00",
                               testsupport::imageFile(8, 8, ImageKind::bmp),
                               "<html>not a picture</html>",
                               png.substr(0, 20),
                               zeroWide,
                               std::string("\xff\xd8\xff\xda\x00\x02", 6),
                               jpeg.substr(0, sof),
                               noHeight};
  for (const std::string& c : cases) EXPECT_FALSE(pf::readImageHeader(c)) << c.size() << " bytes";
}

// Cut anywhere, a file no longer runs to its end, though a decoder may fill in what is missing.
TEST(ImageCheck, EveryCutFileFallsShortOfItsEnd) {
  for (ImageKind kind : {ImageKind::png, ImageKind::jpeg}) {
    const std::string bytes = testsupport::imageFile(40, 30, kind);
    const auto h = pf::readImageHeader(bytes);
    ASSERT_TRUE(h);
    ASSERT_TRUE(pf::imageReachesEnd(bytes, h->kind));
    for (std::size_t n = 0; n < bytes.size(); ++n)
      ASSERT_FALSE(pf::imageReachesEnd(std::string_view(bytes).substr(0, n), h->kind)) << n << " of " << bytes.size();
    EXPECT_FALSE(pf::imageReachesEnd(bytes, kind == ImageKind::png ? ImageHeader::Kind::jpeg : ImageHeader::Kind::png));
  }
}

}  // namespace
