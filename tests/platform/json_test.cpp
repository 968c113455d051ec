/*
 * Checks reading and writing JSON through pf::decodeJson and pf::encodeJson. Reading gives a
 * result that tests false for text it refuses, so a test asserts the result before looking inside
 * it. The ordered form keeps keys in the order of the text, and the tests compare written text
 * exactly to prove it. Nesting depth, very large objects and repeated keys are covered as well.
 */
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
  // Neither level is in sorted order: a sorting container would put "alpha" first, and "10" before
  // "2" as text, so the exact comparison below would fail.
  const std::string text = R"({"zeta":"on","alpha":"off","mid":{"2":"T","10":"F"}})";
  auto v = pf::decodeJson(text);
  ASSERT_TRUE(v);
  (*v)["alpha"] = "on";
  EXPECT_EQ(pf::encodeJson(*v), R"({"zeta":"on","alpha":"on","mid":{"2":"T","10":"F"}})");
  EXPECT_EQ(pf::encodeJson(pf::OrderedJson{{"b", 1}, {"a", 2}}, 1), "{\n \"b\": 1,\n \"a\": 2\n}");
}

}  // namespace

namespace {

// The depth counts the arrays, the innermost being empty: nested(2) is "[[]]".
std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(Json, NestingPastTheLimitIsRefusedAndAtItKept) {
  EXPECT_TRUE(pf::decodeJson(nested(pf::kMaxJsonDepth)));
  EXPECT_FALSE(pf::decodeJson(nested(pf::kMaxJsonDepth + 1)));
  EXPECT_FALSE(pf::decodeJson(nested(200000)));  // deep enough to overflow the stack when copied
  // Brackets inside strings, escaped quotes included, are text.
  const std::string inside = "{\"a\":\"" + std::string(500, '[') + "\\\"" + std::string(500, '{') + "\"}";
  EXPECT_TRUE(pf::decodeJson(inside));
  // A value at the limit copies, compares and writes back whole.
  auto v = pf::decodeJson(nested(pf::kMaxJsonDepth));
  ASSERT_TRUE(v);
  pf::OrderedJson copy = *v;
  EXPECT_EQ(copy, *v);
  EXPECT_EQ(pf::encodeJson(copy), nested(pf::kMaxJsonDepth));
}

TEST(Json, ManyKeysKeepTheirOrderAndAreFoundByIndex) {
  std::string text = "{";
  const int n = 100000;
  // Keys run downwards from k100000 to k1, so the file's order differs from both numeric and text
  // order. The last one, i = 1, closes the object instead of adding a comma.
  for (int i = n; i >= 1; --i) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + (i > 1 ? "," : "}");
  auto v = pf::decodeJson(text);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->size(), static_cast<std::size_t>(n));
  for (int i : {1, 2, 500, 99999, 100000}) {
    EXPECT_EQ((*v)["k" + std::to_string(i)], i);
    EXPECT_TRUE(v->contains("k" + std::to_string(i)));
  }
  EXPECT_FALSE(v->contains("k0"));
  EXPECT_EQ(v->begin().key(), "k100000");  // the file's order
  // Adding, replacing and erasing keep the order and the look-ups right.
  (*v)["new"] = 1;
  (*v)["k7"] = "seven";
  v->erase("k99999");
  // One key added, one replaced and one erased: 100000 + 1 - 1.
  EXPECT_EQ(v->size(), static_cast<std::size_t>(n));
  EXPECT_FALSE(v->contains("k99999"));
  EXPECT_EQ((*v)["k7"], "seven");
  EXPECT_EQ(v->find("new").value(), 1);
  EXPECT_EQ((--v->end()).key(), "new");
  // k99999 stood second, so its erasure moves k99998 up behind k100000.
  EXPECT_EQ(std::next(v->begin()).key(), "k99998");
  // The text written back is the one read, with the changes.
  auto again = pf::decodeJson(pf::encodeJson(*v));
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *v);
}

TEST(Json, DuplicateKeysKeepTheLastValueAtTheFirstPlace) {
  auto v = pf::decodeJson(R"({"a":1,"b":2,"a":3})");
  ASSERT_TRUE(v);
  EXPECT_EQ(pf::encodeJson(*v), R"({"a":3,"b":2})");
  std::string many = "{";
  // Forty keys, x0 to x39; the second x3 after them must replace a value and leave the size at 40.
  for (int i = 0; i < 40; ++i) many += "\"x" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  many += "\"x3\":\"again\"}";
  auto w = pf::decodeJson(many);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->size(), 40u);
  EXPECT_EQ((*w)["x3"], "again");
}

}  // namespace
