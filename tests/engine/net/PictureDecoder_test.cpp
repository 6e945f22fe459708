// Picture decoding: sizes are checked on the header before any pixel buffer exists.
#include <gtest/gtest.h>

#include "engine/net/PictureDecoder.h"
#include "support/HostileServer.h"

namespace {

using crumple_test::HostileServer;

TEST(PictureDecoder, DecodesAPictureWithinTheLimits) {
  engine::DecodedPicture pic;
  std::string error;
  ASSERT_TRUE(engine::PictureDecoder::Decode(HostileServer::TilePicture(1, 64), {}, pic, error)) << error;
  EXPECT_EQ(pic.width, 64);
  EXPECT_EQ(pic.height, 64);
  // Four bytes per pixel with no row padding: 64 * 64 * 4 = 16384 bytes.
  EXPECT_EQ(pic.rgba.size(), 64u * 64u * 4u);
  EXPECT_EQ(pic.rgba[3], 255);  // opaque
}

TEST(PictureDecoder, RefusesWhatIsNotAnAcceptablePicture) {
  engine::PictureLimits limits;
  limits.maxSide = 1024;
  // The two limits are set so that each can be tripped alone. 2000 x 10 is only 20000 pixels but
  // breaks the 1024 side limit, while 1000 x 1000 fits that side limit but its 1000000 pixels
  // exceed 512 * 512 = 262144.
  limits.maxPixels = 512 * 512;
  std::string good = HostileServer::TilePicture(0, 64);
  struct Case {
    const char* name;
    std::string bytes;
    // Matched as a substring of the error, so the wording around it may change.
    const char* reason;
  } cases[] = {
      {"empty", "", "empty"},
      {"text", "<html>hello</html>", "not a picture"},
      {"bomb", HostileServer::PngHeader(100000, 100000), "100000 x 100000 pixels is larger than allowed"},
      {"too wide", HostileServer::PngHeader(2000, 10), "larger than allowed"},
      {"too many pixels", HostileServer::PngHeader(1000, 1000), "larger than allowed"},
      {"zero size", HostileServer::PngHeader(0, 0), "not a picture"},
      {"header only", HostileServer::PngHeader(64, 64), "broken picture"},
      {"cut short", good.substr(0, good.size() / 2), "broken picture"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared afresh for each case, so pixels or an error left by an earlier row cannot decide
    // this one.
    engine::DecodedPicture pic;
    std::string error;
    EXPECT_FALSE(engine::PictureDecoder::Decode(c.bytes, limits, pic, error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    // Holds for the header-only and cut-short rows too, where the size passes and decoding fails
    // later: a refusal hands back no pixels.
    EXPECT_TRUE(pic.rgba.empty());
  }
}

}  // namespace
