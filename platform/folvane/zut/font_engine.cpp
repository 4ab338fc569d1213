/*
 * Answers a font engine's procedures with the help of HarfBuzz. PublishFontEngine registers them
 * by name; after that clients call them with an SVObject pointer, which WithDict or FontBytesOf
 * narrows to a FontDict. A FontDict holds a counted reference to its data store rather than the
 * font's bytes, so each query goes back through ReadStore and may find them gone. New objects are
 * handed out without references, so the receiver must add one before releasing any.
 */
#include <hb-ot.h>

#include <algorithm>
#include <set>

#include "folvane/fonts/font_names.h"
#include "folvane/fonts/script.h"
#include "folvane/zut/host.h"
#include "folvane/zut/objects.h"

// Bare instances serve as font sets and as the family list. The virtual destructor of the base is
// what lets dynamic_cast tell them from a FontDict.
struct SVObject : zut::Counted {};

namespace zut {
namespace {

// Reads up to `width` bytes, highest first: 01 02 gives 258. The offset is clamped because substr
// throws beyond the end, so a read past the data yields 0.
std::uint32_t BigEndian(std::string_view bytes, std::size_t offset, std::size_t width) {
  std::uint32_t value = 0;
  for (const unsigned char byte : bytes.substr(std::min(offset, bytes.size()), width)) value = value << 8 | byte;
  return value;
}

std::uint32_t Uint16At(std::string_view bytes, std::size_t offset) { return BigEndian(bytes, offset, 2); }
std::uint32_t Uint32At(std::string_view bytes, std::size_t offset) { return BigEndian(bytes, offset, 4); }

/// Where things stand in an OpenType table directory and in a collection's header, in bytes.
namespace layout {
constexpr std::size_t kTagSize = 4;
constexpr std::size_t kFirstFontOffset = 12;  ///< in a collection's header: where its first font's directory starts
constexpr std::size_t kTableCountOffset = 4;
constexpr std::size_t kDirectoryHeaderSize = 12;
// In a plain font, record 2, counted from 0, starts at 12 + 2 * 16 = 44, with its offset field at
// 52 and its length field at 56.
constexpr std::size_t kRecordSize = 16;
constexpr std::size_t kTableOffsetOffset = 8;  ///< within a record
constexpr std::size_t kTableLengthOffset = 12;
}  // namespace layout

/// True when the bytes are an OpenType font, or a collection, whose tables are all there.
bool HasSoundTableDirectory(std::string_view font) {
  using namespace layout;
  const std::size_t start = font.starts_with("ttcf") ? Uint32At(font, kFirstFontOffset) : 0;
  const std::size_t records = start + kDirectoryHeaderSize;
  // Ten tables in a plain font put the end at 12 + 16 * 10 = 172. Once the end fits, `start` and
  // every record lie inside the data, so the substr calls below cannot throw.
  const std::size_t end = records + kRecordSize * Uint16At(font, start + kTableCountOffset);
  if (end > font.size()) return false;

  const std::string_view version = font.substr(start, kTagSize);
  // The length must be given: the literal begins with a zero byte, and a view made from it alone
  // would be empty.
  if (version != std::string_view("\0\1\0\0", kTagSize) && version != "OTTO" && version != "true") return false;

  std::set<std::string_view> tags;
  for (std::size_t record = records; record < end; record += kRecordSize) {
    // Widened before adding: with a 64-bit size_t, offset 0xFFFFFFF0 plus length 0x20 gives
    // 0x100000010, where 32 bits would wrap to 0x10 and pass the check.
    const std::size_t tableEnd =
        std::size_t{Uint32At(font, record + kTableOffsetOffset)} + Uint32At(font, record + kTableLengthOffset);
    if (tableEnd > font.size()) return false;
    tags.insert(font.substr(record, kTagSize));
  }
  const auto has = [&](std::string_view tag) { return tags.contains(tag); };
  return has("head") && has("maxp") && has("cmap") && (has("glyf") || has("CFF ") || has("CFF2"));
}

// Takes the block at offset 0 as the whole font. A store without the method and a store that
// answers an error both give empty bytes, so callers test for emptiness alone.
SharedBytes ReadStore(ZUTContainer* store) {
  const ZUTProc proc = FindMethod(store, ZUTDataStoreInterface().procs.front());
  if (!proc) return {};

  void* owner = nullptr;
  ZUTReleaseProc release = nullptr;
  const char* data = nullptr;
  std::size_t length = 0;
  if (ZUTError* error = reinterpret_cast<ZUTDataStoreGetBlockProc>(proc)(&owner, &release, &data, &length, store, 0)) {
    ReleaseError(error);
    return {};
  }

  // A block's owner may be the store itself, so the store outlives the block.
  AddRefContainer(store);
  // Runs when the last copy of the owner goes, for null data too, so the store's reference is
  // given back in every case. The block must be released first.
  const auto finish = [=](const void*) {
    if (release) release(owner);
    ReleaseContainer(store);
  };
  return {std::shared_ptr<const void>(data, finish), {data, data ? length : 0}};
}

/// Asks its store for the bytes whenever it needs them, since the store may give them up at any time.
class FontDict final : public SVObject {
 public:
  explicit FontDict(ZUTContainer* store) : store_(store) { AddRefContainer(store_); }
  ~FontDict() override { ReleaseContainer(store_); }

  SharedBytes Read() const { return ReadStore(store_); }

  // HarfBuzz reads the bytes in place. `font` is declared first and thus destroyed last, after the
  // blob and the face that point into it.
  std::string Name(hb_ot_name_id_t id) const {
    const SharedBytes font = Read();
    const std::unique_ptr<hb_blob_t, void (*)(hb_blob_t*)> blob(
        hb_blob_create(font.bytes.data(), font.bytes.size(), HB_MEMORY_MODE_READONLY, nullptr, nullptr),
        hb_blob_destroy);
    const std::unique_ptr<hb_face_t, void (*)(hb_face_t*)> face(hb_face_create(blob.get(), 0), hb_face_destroy);
    return EnglishName(face.get(), id);
  }

  /// A desktop font of the cloud service carries its font id as its unique name.
  std::string NimbraIdentifier() const {
    const std::string name = Name(HB_OT_NAME_ID_UNIQUE_ID);
    return name.starts_with("nb-") ? name : "";
  }

 private:
  ZUTContainer* store_;
};

/// Runs `operation` on the object as a dictionary.
template <class Operation>
ZUTError* WithDict(SVObject* object, Operation operation) {
  // Null for a null object as well as for another kind. The operation is then skipped and the
  // caller's outputs stay untouched.
  const auto* dictionary = dynamic_cast<const FontDict*>(object);
  if (!dictionary) return NewError("not a font dictionary");
  operation(*dictionary);
  return nullptr;
}

// The trailing pack swallows the parameters in which the V2 and V3 shapes differ, so one body
// serves both.
ZUTError* NewFont(SVObject** out, ZUTContainer* store, auto...) {
  *out = nullptr;
  if (!store || !HasSoundTableDirectory(ReadStore(store).bytes)) return NewError("the data is not a complete font");
  *out = new FontDict(store);
  return nullptr;
}

// `font` keeps the block readable until the write returns. The stream's own error goes to the
// caller unchanged.
ZUTError* StreamFont(SVObject* object, ZUTContainer* stream, std::int32_t) {
  const SharedBytes font = FontBytesOf(object);
  if (font.bytes.empty()) return NewError("the font's data is gone");
  const ZUTProc write = stream ? FindMethod(stream, ZUTSimpleStreamInterface().procs.back()) : nullptr;
  if (!write) return NewError("not a stream");
  return reinterpret_cast<ZUTSimpleStreamWriteProc>(write)(stream, font.bytes.data(), font.bytes.size());
}

ZUTError* GetFontStatus(SVObject* object, std::int32_t* status) {
  return WithDict(object, [&](const FontDict& font) { *status = font.Read().bytes.empty() ? 1 : 0; });
}

ZUTError* GetFontName(SVObject* object, const ZUTAtom** name, auto...) {
  return WithDict(object, [&](const FontDict& font) { *name = Intern(font.Name(HB_OT_NAME_ID_POSTSCRIPT_NAME)); });
}

ZUTError* IsNimbraDesktopFont(SVObject* object, bool* result) {
  return WithDict(object, [&](const FontDict& font) { *result = !font.NimbraIdentifier().empty(); });
}

// On entry `*length` is the buffer's capacity, on return the count written, without a terminator.
// "nb-a1-v1" needs 8 units; with room for 7, `*found` is false and the length 0, just as for a
// font without an identifier. `*found` must be set before `*length` is overwritten.
ZUTError* GetNimbraDesktopIdentifierString(SVObject* object, bool* found, char16_t* buffer, std::size_t* length) {
  return WithDict(object, [&](const FontDict& font) {
    const std::string identifier = font.NimbraIdentifier();
    *found = !identifier.empty() && identifier.size() <= *length;
    *length = *found ? identifier.size() : 0;
    std::copy_n(identifier.begin(), *length, buffer);
  });
}

// East European and Vietnamese count as Roman, so those two match each other; any other script
// matches only its own code.
ZUTError* SameBucket(std::uint32_t script, std::uint32_t other, bool* same) {
  const auto bucket = [](std::uint32_t code) {
    const FontScript named{code};
    return named == FontScript::kEastEuropean || named == FontScript::kVietnamese ? FontScript::kRoman : named;
  };
  *same = bucket(script) == bucket(other);
  return nullptr;
}

ZUTError* NewFontSet(SVObject** out, std::int32_t) {
  *out = new SVObject;
  return nullptr;
}

bool TryAddRef(SVObject* object) {
  if (object) object->AddRef();
  return object != nullptr;
}

// The two dictionary tables differ only in the shapes of NewFont and GetFontName, hence the two
// parameters.
template <class NewFontProc, class GetFontNameProc>
void PublishFontDict(const ZUTInterface& table) {
  Publish(table,
          {Implement<NewFontProc>("NewFont", NewFont), Implement<SVFontDictStreamFontProc>("StreamFont", StreamFont),
           Implement<SVFontDictGetFontStatusProc>("GetFontStatus", GetFontStatus),
           Implement<GetFontNameProc>("GetFontName", GetFontName),
           Implement<SVFontDictIsNimbraDesktopFontProc>("IsNimbraDesktopFont", IsNimbraDesktopFont),
           Implement<SVFontDictGetNimbraDesktopIdentifierStringProc>("GetNimbraDesktopIdentifierString",
                                                                     GetNimbraDesktopIdentifierString)});
}

}  // namespace

void PublishFontEngine() {
  Publish(SVBaseInterface(), {Implement<SVBaseAddRefProc>("AddRef", TryAddRef),
                              Implement<SVBaseReleaseProc>("Release", [](SVObject* object) { object->Release(); })});
  Publish(SVFamilyListInterface(), {Implement<SVFamilyListSameBucketProc>("SameBucket", SameBucket)});
  Publish(SVFontSetInterface(), {Implement<SVFontSetNewProc>("NewProc", NewFontSet)});
  PublishFontDict<SVFontDictNewFontProcV2, SVFontDictGetFontNameProc>(SVFontDictInterface());
  PublishFontDict<SVFontDictNewFontProcV3, SVFontDictGetFontNameProcV2>(SVFontDictInterfaceV2());
}

SharedBytes FontBytesOf(SVObject* dictionary) {
  const auto* font = dynamic_cast<const FontDict*>(dictionary);
  return font ? font->Read() : SharedBytes();
}

// Adds the reference that the deleter later releases; if it was the only one, that release deletes
// the object. Null gives an empty pointer.
std::shared_ptr<SVObject> Hold(SVObject* object) {
  if (!TryAddRef(object)) return nullptr;
  return {object, [](SVObject* held) { held->Release(); }};
}

}  // namespace zut

SharvelMain& SharvelMain::Instance() {
  static SharvelMain engine;
  return engine;
}

// Lends the same object on each call. The static holder keeps one reference, so clients that pair
// AddRef with Release cannot delete it.
SVObject* SharvelMain::GetFontFamilyList() const {
  static const auto list = zut::Hold(new SVObject);
  return list.get();
}
