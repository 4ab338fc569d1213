/*
 * Decodes small literal documents with JsonDecode and checks what JsonValue and JsonView read
 * back, which accesses throw JsonTypeError, and what JsonEncode writes. Decoding reports bad text
 * through an empty optional, while misuse of a decoded value throws. Several tests depend on
 * lifetime: members, copies and built values must stay readable after the value they came from is
 * gone.
 */
#include "nimbra/json.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/test_support.h"

namespace plexar::serialize {
namespace {

TEST(NimbraJson, AnAbsentKeyIsNullAndAWrongTypeThrows) {
  // The escape puts a zero byte inside the text, so the expected view needs its explicit length of
  // 3. The last number is 2^32, one more than an unsigned 32-bit integer holds.
  const JsonValue value = *JsonDecode(R"({"text":"a\u0000b","list":[1.5,-1,4294967296]})");
  EXPECT_EQ(value["absent"]["deeper"].GetType(), JsonValue::Type::kNull);
  EXPECT_EQ(value["text"].GetString(), std::string_view("a\0b", 3));
  EXPECT_EQ(value["text"].GetString().data(), value["text"].GetString().data());
  // The fraction is cut off, 1.5 giving 1, whereas the negative and the too large number below
  // throw.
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
  // Depth 501 is the first one refused. The last text is given its length so that the bytes after
  // the zero byte count: a decoder that stopped there would see a complete empty list.
  for (const std::string& text :
       {nested(501), nested(1'000'000), std::string(), std::string("[1"), std::string("[] []"), std::string("not json"),
        std::string("1,2"), std::string("[]\0[", 4)}) {
    EXPECT_FALSE(JsonDecode(text)) << text.substr(0, 20);
  }
}

TEST(NimbraJson, BuiltValuesOutliveTheirParts) {
  // The decoded document is a temporary that ends with this statement, so its member must keep the
  // borrowed text alive until the encoding below. The keys go in as b, a, c and come out sorted.
  const JsonValue value(JsonValue::Map{
      {"b", JsonValue(JsonValue::List{(*JsonDecode(R"({"in":["a long enough borrowed text"]})"))["in"], JsonValue()})},
      {"a", JsonValue(std::int64_t{1} << 40)},
      {"c", JsonValue("line\nend")}});
  EXPECT_EQ(JsonEncode(value), R"({"a":1099511627776,"b":[["a long enough borrowed text"],null],"c":"line\nend"})");
}

TEST(NimbraJson, AViewReadsTheTreeOfItsValue) {
  const JsonValue value = *JsonDecode(R"({"list":[{"k":"a"},{"k":"b"},3],"text":"t","none":null})");
  const JsonView view = value.View();
  std::string texts;
  std::vector<JsonView::Type> types;
  for (const JsonView element : view["list"].GetElements()) {
    types.push_back(element.GetType());
    if (element.GetType() == JsonView::Type::kObject) texts += element["k"].GetString();
  }
  EXPECT_EQ(texts, "ab");
  EXPECT_EQ(types, (std::vector{JsonView::Type::kObject, JsonView::Type::kObject, JsonView::Type::kNumber}));
  EXPECT_EQ(view["list"].GetElements().size(), 3);
  EXPECT_EQ(view["text"].GetString().data(), value["text"].GetString().data());
  EXPECT_EQ(view["absent"]["deeper"].GetType(), JsonView::Type::kNull);
  // A null that is present can be indexed like an absent key, yet asking it for elements throws.
  EXPECT_EQ(view["none"]["deeper"].GetType(), JsonView::Type::kNull);
  EXPECT_EQ(JsonValue().View().GetType(), JsonView::Type::kNull);

  EXPECT_THROW(view["list"]["k"], JsonTypeError);
  EXPECT_THROW(view["text"].GetElements(), JsonTypeError);
  EXPECT_THROW(view["none"].GetElements(), JsonTypeError);
  EXPECT_THROW((*view["list"].GetElements().begin()).GetUInt32(), JsonTypeError);
}

TEST(NimbraJson, TextsOfEveryLengthDecodeWithTheirEscapesWherever) {
  for (const auto& [escape, meaning] :
       {std::pair<std::string, std::string>{"", ""}, {R"(\n)", "\n"}, {R"(\u00e9)", "\u00e9"}}) {
    for (std::size_t length = 0; length <= 40; ++length) {
      for (std::size_t at = 0; at <= length; ++at) {
        const std::string plain(length, 'x');
        std::string text = "[\"" + plain.substr(0, at) + escape + plain.substr(at) + "\"]";
        // With little or no spare capacity, a read past the end is likelier to leave the
        // allocation, where a memory checker can notice it.
        text.shrink_to_fit();
        const auto value = JsonDecode(text);
        ASSERT_TRUE(value) << text;
        EXPECT_EQ((*value->View().GetElements().begin()).GetString(), plain.substr(0, at) + meaning + plain.substr(at));
        // Without an escape, each position gives the same text, so one is enough.
        if (escape.empty()) break;
      }
    }
  }
}

// Copies and members share one tree, which the header lets any thread read: here two threads at once copy, read and
// drop values of one tree, and of a tree built from parts of it.
TEST(NimbraJson, TwoThreadsReadAndCopyValuesOfOneTreeAtOnce) {
  std::optional<JsonValue> decoded = JsonDecode(R"({"list":[{"k":"a"},{"k":"b"},3],"text":"t","n":7})");
  ASSERT_TRUE(decoded);
  const JsonValue shared = *decoded;
  // From here the copy alone must keep the tree alive.
  decoded.reset();
  test::OnTwoThreadsAtOnce([&](int thread) {
    const JsonValue copy = shared;
    const JsonValue list = copy["list"];
    EXPECT_EQ(list.GetList().size(), 3U);
    // The thread's number, 0 or 1, also picks the element it reads.
    EXPECT_EQ(list.GetList()[thread]["k"].GetString(), thread == 0 ? "a" : "b");
    EXPECT_EQ(copy["n"].GetUInt32(), 7U);
    EXPECT_EQ(copy.GetMap().size(), 3U);
    EXPECT_EQ(copy.View()["text"].GetString(), "t");
    const JsonValue built(JsonValue::Map{{"part", list}, {"own", JsonValue(std::int64_t{thread})}});
    EXPECT_EQ(JsonEncode(built["part"]), R"([{"k":"a"},{"k":"b"},3])");
  });
}

}  // namespace
}  // namespace plexar::serialize
