#include "platform/json.h"

#include <gtest/gtest.h>

namespace {

TEST(Json, UndecodableTextIsNothing) {
  for (const char* text : {"", "<html>500</html>", "{\"a\":", "{'a':1}", "[1,2,]", "{} trailing"}) {
    EXPECT_FALSE(pf::decodeJson(text)) << text;
    EXPECT_FALSE(pf::decodeJson<pf::Json>(text)) << text;
  }
  auto v = pf::decodeJson(" {\"a\": [1, \"two\"]} ");
  ASSERT_TRUE(v);
  EXPECT_EQ((*v)["a"][1], "two");
}

TEST(Json, OrderedKeysSurviveARewrite) {
  const std::string text = R"({"zeta":"on","alpha":"off","mid":{"2":"T","10":"F"}})";
  auto v = pf::decodeJson(text);
  ASSERT_TRUE(v);
  (*v)["alpha"] = "on";
  EXPECT_EQ(pf::encodeJson(*v), R"({"zeta":"on","alpha":"on","mid":{"2":"T","10":"F"}})");
  EXPECT_EQ(pf::encodeJson(pf::OrderedJson{{"b", 1}, {"a", 2}}, 1), "{\n \"b\": 1,\n \"a\": 2\n}");
}

}  // namespace
