#include "nimbra/json.h"

#include <gtest/gtest.h>

namespace plexar::serialize {
namespace {

TEST(NimbraJson, AnAbsentKeyIsNullAndAWrongTypeThrows) {
  const JsonValue value = *JsonDecode(R"({"text":"a\u0000b","list":[1.5,-1,4294967296]})");
  EXPECT_EQ(value["absent"]["deeper"].GetType(), JsonValue::Type::kNull);
  EXPECT_EQ(value["text"].GetString(), std::string_view("a\0b", 3));
  EXPECT_EQ(value["text"].GetString().data(), value["text"].GetString().data());
  EXPECT_EQ(value["list"].GetList()[0].GetUInt32(), 1);

  EXPECT_THROW(value["absent"].GetString(), JsonTypeError);
  EXPECT_THROW(value["text"].GetNumber(), JsonTypeError);
  EXPECT_THROW(value["list"]["key"], JsonTypeError);
  EXPECT_THROW(value["list"].GetList()[1].GetUInt32(), JsonTypeError);
  EXPECT_THROW(value["list"].GetList()[2].GetUInt32(), JsonTypeError);
}

TEST(NimbraJson, OnlyOneWholeValueOfBoundedDepthDecodes) {
  const auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_TRUE(JsonDecode(nested(500)));
  EXPECT_TRUE(JsonDecode(" 7 \n"));
  for (const std::string& text :
       {nested(501), nested(1'000'000), std::string(), std::string("[1"), std::string("[] []"), std::string("not json"),
        std::string("1,2"), std::string("[]\0[", 4)}) {
    EXPECT_FALSE(JsonDecode(text)) << text.substr(0, 20);
  }
}

TEST(NimbraJson, BuiltValuesOutliveTheirParts) {
  const JsonValue value(JsonValue::Map{
      {"b", JsonValue(JsonValue::List{(*JsonDecode(R"({"in":["a long enough borrowed text"]})"))["in"], JsonValue()})},
      {"a", JsonValue(std::int64_t{1} << 40)},
      {"c", JsonValue("line\nend")}});
  EXPECT_EQ(JsonEncode(value), R"({"a":1099511627776,"b":[["a long enough borrowed text"],null],"c":"line\nend"})");
}

}  // namespace
}  // namespace plexar::serialize
