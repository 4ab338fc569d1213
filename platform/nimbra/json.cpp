/*
 * Implements JsonValue and JsonView on top of RapidJSON, whose types stay out of the header behind
 * untyped node pointers. Constructors and JsonDecode go through JsonTree::Build, which makes a
 * tree, fills its document and returns a value that owns a share of it. Reading goes through
 * views: most JsonValue getters make a JsonView and let it check the type and fetch the data. Once
 * built, a tree is not changed, and its strings may point into its text or into that of a borrowed
 * tree.
 */
#include "nimbra/json.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstring>
#include <limits>

#include "os/memory.h"

namespace plexar::serialize {

/// The nodes of one value, and the text that their strings point into.
struct JsonTree {
  // Stands in for a null node pointer, so that readers get a real node to ask for its type.
  static inline const rapidjson::Value kNull;
  static constexpr std::size_t kChunkSize = 1024;
  // A decoded text of 1000 bytes has 15 bytes of padding, so its first chunk takes 1024 + 2 * 1015
  // = 3054 bytes. Nodes beyond that go into further chunks of the pool.
  static constexpr std::size_t kNodeBytesPerTextByte = 2;

  explicit JsonTree(std::string source = {})
      : text(std::move(source)),
        firstChunkSize(kChunkSize + kNodeBytesPerTextByte * text.size()),
        firstChunk(std::make_unique_for_overwrite<char[]>(firstChunkSize)),
        pool(firstChunk.get(), firstChunkSize, kChunkSize),
        document(&pool) {
    os::PreferLargePages(firstChunk.get(), firstChunkSize);
  }

  static const rapidjson::Value& NodeOf(const JsonValue& value) {
    return value.node_ ? *static_cast<const rapidjson::Value*>(value.node_.get()) : kNull;
  }

  static const rapidjson::Value& NodeOf(JsonView view) {
    return view.node_ ? *static_cast<const rapidjson::Value*>(view.node_) : kNull;
  }

  static JsonView ViewOf(const rapidjson::Value& node) { return JsonView(&node); }

  static JsonView::Elements ElementsOf(const rapidjson::Value::ConstArray& elements) {
    using Iterator = JsonView::Elements::Iterator;
    return {Iterator(elements.Begin()), Iterator(elements.End()), elements.Size()};
  }

  static void Step(JsonView::Elements::Iterator& iterator) {
    // The elements of an array lie side by side, so the next one is a whole node further. The cast
    // gives the untyped pointer that step size.
    iterator.node_ = static_cast<const rapidjson::Value*>(iterator.node_) + 1;
  }

  static JsonValue Share(const std::shared_ptr<const void>& tree, const rapidjson::Value& node) {
    JsonValue value;
    // Shares ownership of the whole tree but points at one node. A single small member thus keeps
    // the entire tree and its text in memory.
    value.node_ = std::shared_ptr<const void>(tree, &node);
    return value;
  }

  template <class Fill>
  static JsonValue Build(Fill fill, std::string text = {}) {
    // The text moves into the tree before `fill` runs, and the tree stays at this address, so
    // pointers into the text that `fill` stores remain valid.
    const auto tree = std::make_shared<JsonTree>(std::move(text));
    fill(*tree);
    return Share(tree, tree->document);
  }

  rapidjson::Value Copy(std::string_view string) {
    // The characters are copied into the pool. An empty view may hold a null pointer, which
    // RapidJSON does not accept, hence the literal.
    return {string.empty() ? "" : string.data(), static_cast<rapidjson::SizeType>(string.size()),
            document.GetAllocator()};
  }

  /// The copy's strings may still point into the original's text.
  rapidjson::Value Copy(const JsonValue& value) {
    // Keeps the original's tree alive as long as this one. Without it, the copied nodes could
    // point into freed text.
    borrowed.push_back(value);
    return {NodeOf(value), document.GetAllocator()};
  }

  // The order of the members matters: the document uses the pool and the pool uses the first
  // chunk, so they are built in this order and destroyed in reverse.
  std::string text;
  std::vector<JsonValue> borrowed;
  std::size_t firstChunkSize;
  std::unique_ptr<char[]> firstChunk;  ///< As a rule it holds all the nodes of `text`.
  rapidjson::MemoryPoolAllocator<> pool;
  rapidjson::Document document;
};

namespace {

/// Builds a document, and gives up at a depth that would overflow the stack of whoever walks it.
class DepthLimiter {
 public:
  DepthLimiter(rapidjson::Document& document, unsigned limit) : document_(document), levelsLeft_(limit) {}

  bool Null() { return document_.Null(); }
  bool Bool(bool value) { return document_.Bool(value); }
  bool Int(int value) { return document_.Int(value); }
  bool Uint(unsigned value) { return document_.Uint(value); }
  bool Int64(std::int64_t value) { return document_.Int64(value); }
  bool Uint64(std::uint64_t value) { return document_.Uint64(value); }
  bool Double(double value) { return document_.Double(value); }
  bool RawNumber(const char* text, unsigned size, bool copy) { return document_.RawNumber(text, size, copy); }
  bool String(const char* text, unsigned size, bool copy) { return document_.String(text, size, copy); }
  bool Key(const char* text, unsigned size, bool copy) { return document_.Key(text, size, copy); }
  // Returning false makes the parser stop with an error. With a limit of 2, "[[1]]" passes and the
  // third bracket of "[[[" finds no level left. The counter wraps around then, which does no harm
  // as the parse is over.
  bool StartObject() { return levelsLeft_-- > 0 && document_.StartObject(); }
  bool StartArray() { return levelsLeft_-- > 0 && document_.StartArray(); }
  // Gives the level back, so only nesting counts, not the number of lists and objects:
  // "[[],[],[]]" needs two levels.
  bool EndObject(unsigned size) { return ++levelsLeft_, document_.EndObject(size); }
  bool EndArray(unsigned size) { return ++levelsLeft_, document_.EndArray(size); }

 private:
  rapidjson::Document& document_;
  unsigned levelsLeft_;
};

// The reference points into the tree or at kNull, not into the view, so it outlives the `value`
// parameter.
const rapidjson::Value& Expect(JsonView value, JsonValue::Type type, const char* complaint) {
  if (value.GetType() != type) throw JsonTypeError(complaint);
  return JsonTree::NodeOf(value);
}

// Takes the stored length, because a JSON string may contain a zero character.
std::string_view TextOf(const rapidjson::Value& node) { return {node.GetString(), node.GetStringLength()}; }

}  // namespace

JsonValue::JsonValue(std::int64_t number)
    : JsonValue(JsonTree::Build([&](JsonTree& tree) { tree.document.SetInt64(number); })) {}

JsonValue::JsonValue(std::string_view text)
    : JsonValue(JsonTree::Build([&](JsonTree& tree) {
        // The node only refers to the characters, so the tree's own copy has to be in place first
        // and must not change afterwards.
        tree.text = text;
        tree.document.SetString(rapidjson::StringRef(tree.text.data(), tree.text.size()));
      })) {}

JsonValue::JsonValue(const List& list)
    : JsonValue(JsonTree::Build([&](JsonTree& tree) {
        tree.document.SetArray();
        // Each element's nodes are copied, with everything below them, so wrapping a large value
        // takes time and memory in proportion to its size.
        for (const JsonValue& element : list) tree.document.PushBack(tree.Copy(element), tree.document.GetAllocator());
      })) {}

JsonValue::JsonValue(const Map& map)
    : JsonValue(JsonTree::Build([&](JsonTree& tree) {
        tree.document.SetObject();
        // The map is sorted and has unique keys, and so do the members of the new object.
        for (const auto& [key, member] : map) {
          tree.document.AddMember(tree.Copy(key), tree.Copy(member), tree.document.GetAllocator());
        }
      })) {}

JsonView JsonValue::View() const { return node_ ? JsonTree::ViewOf(JsonTree::NodeOf(*this)) : JsonView(); }

JsonValue::Type JsonValue::GetType() const { return View().GetType(); }

JsonValue::Map JsonValue::GetMap() const {
  Map map;
  for (const auto& member : Expect(View(), Type::kObject, "not a JSON object").GetObject()) {
    // When a name is repeated, `emplace` keeps the first member, as the lookup by key does:
    // {"a":1,"a":2} gives 1 either way.
    map.emplace(TextOf(member.name), JsonTree::Share(node_, member.value));
  }
  return map;
}

JsonValue::List JsonValue::GetList() const {
  const auto elements = Expect(View(), Type::kList, "not a JSON list").GetArray();
  List list;
  list.reserve(elements.Size());
  for (const auto& element : elements) list.push_back(JsonTree::Share(node_, element));
  return list;
}

std::string_view JsonValue::GetString() const { return View().GetString(); }

double JsonValue::GetNumber() const { return View().GetNumber(); }

std::uint32_t JsonValue::GetUInt32() const { return View().GetUInt32(); }

JsonValue JsonValue::operator[](std::string_view key) const {
  const JsonView member = View()[key];
  // A null member comes back without a share, so it does not hold the tree in memory.
  return member.GetType() == Type::kNull ? JsonValue() : JsonTree::Share(node_, JsonTree::NodeOf(member));
}

JsonView::Type JsonView::GetType() const {
  switch (JsonTree::NodeOf(*this).GetType()) {
    case rapidjson::kObjectType: return Type::kObject;
    case rapidjson::kArrayType: return Type::kList;
    case rapidjson::kStringType: return Type::kString;
    case rapidjson::kNumberType: return Type::kNumber;
    case rapidjson::kFalseType:
    case rapidjson::kTrueType: return Type::kBoolean;
    case rapidjson::kNullType: break;
  }
  return Type::kNull;
}

std::string_view JsonView::GetString() const { return TextOf(Expect(*this, Type::kString, "not a JSON string")); }

double JsonView::GetNumber() const { return Expect(*this, Type::kNumber, "not a JSON number").GetDouble(); }

std::uint32_t JsonView::GetUInt32() const {
  const double number = GetNumber();
  // Checked before the cast, which is undefined for a number out of range. The fraction counts
  // here: 3.9 passes and becomes 3, while -0.5 and 4294967295.5 throw.
  if (number < 0 || number > std::numeric_limits<std::uint32_t>::max()) throw JsonTypeError("not a 32-bit count");
  return static_cast<std::uint32_t>(number);
}

JsonView JsonView::operator[](std::string_view key) const {
  const rapidjson::Value& node = JsonTree::NodeOf(*this);
  // Lets lookups be chained: when "a" is absent, value["a"]["b"] is null and does not throw.
  if (node.IsNull()) return {};
  if (!node.IsObject()) throw JsonTypeError("not a JSON object");
  // Searches from the front, so the time grows with the number of members. To read many of them,
  // one pass over GetMap may suit better.
  for (const auto& member : node.GetObject()) {
    // Most names differ from the key in their length or their first letter, which is quicker to see.
    const std::size_t length = member.name.GetStringLength();
    if (length != key.size()) continue;
    const char* name = member.name.GetString();
    // Equal lengths are known here, so a length of 0 is already a match; testing it first avoids
    // reading key[0] of an empty key.
    if (length == 0 || (name[0] == key[0] && std::memcmp(name, key.data(), length) == 0)) {
      return JsonTree::ViewOf(member.value);
    }
  }
  return {};
}

JsonView::Elements JsonView::GetElements() const {
  return JsonTree::ElementsOf(Expect(*this, Type::kList, "not a JSON list").GetArray());
}

JsonView::Elements::Iterator& JsonView::Elements::Iterator::operator++() {
  JsonTree::Step(*this);
  return *this;
}

std::optional<JsonValue> JsonDecode(std::string text, unsigned depthLimit) {
  // The parser scans 16 aligned bytes at a time, which can reach 15 bytes past the end of the text.
  static_assert(kJsonTextPadding >= 15);
  const std::size_t size = text.size();
  // The added characters are zeros, so they also end the text for the parser. The true size is
  // taken beforehand for the check below.
  text.resize(size + kJsonTextPadding);
  // Build returns a value even when parsing fails, so this flag carries the outcome out of the
  // callback.
  bool decoded = false;
  JsonValue value = JsonTree::Build(
      [&](JsonTree& tree) {
        auto parse = [&](rapidjson::Document& document) {
          rapidjson::InsituStringStream stream(tree.text.data());
          DepthLimiter limiter(document, depthLimit);
          // In-situ parsing unescapes strings inside the tree's text and lets nodes point there.
          // Iterative parsing keeps the parser itself from recursing on nested input.
          constexpr unsigned kFlags = rapidjson::kParseInsituFlag | rapidjson::kParseIterativeFlag;
          // The parser takes a zero byte for the end of the text.
          decoded = !rapidjson::Reader().Parse<kFlags>(stream, limiter).IsError() && stream.Tell() == size;
          return decoded;
        };
        // Populate takes over the parsed root only when the callback returns true; otherwise the
        // document stays null.
        tree.document.Populate(parse);
      },
      std::move(text));
  // The text "null" gives an optional that holds a null value, which differs from the empty
  // optional of a failed parse.
  return decoded ? std::optional(std::move(value)) : std::nullopt;
}

std::string JsonEncode(const JsonValue& value) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer writer(buffer);
  // Accept walks the tree and reports each node to the writer. A default-constructed value is
  // written as "null".
  JsonTree::NodeOf(value).Accept(writer);
  return {buffer.GetString(), buffer.GetSize()};
}

}  // namespace plexar::serialize
