#include "nimbra/catalog.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cctype>
#include <numeric>

#include "nimbra/fingerprint.h"

namespace nimbra {
namespace {

constexpr std::size_t kSimilarFonts = 5;

class JsonWriter {
 public:
  void Value(std::string_view text) { writer_.String(text.data(), static_cast<unsigned>(text.size())); }
  void Value(std::uint64_t number) { writer_.Uint64(number); }

  /// Names the value that follows.
  JsonWriter& operator[](const char* key) {
    writer_.Key(key);
    return *this;
  }

  template <class WriteMembers>
  void Object(WriteMembers writeMembers) {
    writer_.StartObject();
    writeMembers();
    writer_.EndObject();
  }

  template <class Items, class WriteItem>
  void List(const Items& items, WriteItem writeItem) {
    writer_.StartArray();
    for (const auto& item : items) writeItem(item);
    writer_.EndArray();
  }

  std::string Text() const { return {buffer_.GetString(), buffer_.GetSize()}; }

 private:
  rapidjson::StringBuffer buffer_;
  rapidjson::Writer<rapidjson::StringBuffer> writer_{buffer_};
};

/// "Comic Neue" becomes "comic-neue". Also a safe file name.
std::string Slug(std::string name) {
  for (char& c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) c = std::isalnum(byte) ? static_cast<char>(std::tolower(byte)) : '-';
  }
  return name;
}

void WriteVariationPrefix(JsonWriter& json, const OfferedFont& font) {
  if (!font.variationPrefix.empty()) json["variations_postscript_name_prefix"].Value(font.variationPrefix);
}

void WriteFont(JsonWriter& json, const OfferedFont& font, const std::string& slug,
               const std::vector<const OfferedFont*>& similarFonts) {
  json.Object([&] {
    json["name"].Value(font.familyName + " " + font.styleName);
    json["preferred_family_name"].Value(font.familyName);
    json["preferred_subfamily_name"].Value(font.styleName);
    json["postscript_name"].Value(font.postScriptName);
    json["default_language"].Value(font.language);
    json["family"].Object([&] { json["slug"].Value(slug); });
    json["filters"].List(font.tags, [&](const std::string& tag) { json.Value(tag); });
    WriteVariationPrefix(json, font);
    json["font"].Object([&] {
      json["sync"].Object([&] {
        json["font_id"].Value(font.id);
        json["font_size"].Value(font.fileSize);
        json["type"].Value(font.file.ends_with(".ttf") ? "ttf" : "otf");
        json["similar_fonts"].List(similarFonts, [&](const OfferedFont* similar) {
          json.Object([&] { json["font_id"].Value(similar->id); });
        });
      });
    });
  });
}

const OfferedFont* Find(const std::unordered_map<std::string_view, const OfferedFont*>& fonts, std::string_view key) {
  const auto found = fonts.find(key);
  return found == fonts.end() ? nullptr : found->second;
}

}  // namespace

Catalog::Catalog(std::vector<OfferedFont> fonts) : fonts_(std::move(fonts)) {
  for (const OfferedFont& font : fonts_) {
    byId_.emplace(font.id, &font);
    byName_.emplace(font.postScriptName, &font);
    if (!font.variationPrefix.empty()) byPrefix_.emplace(font.variationPrefix, &font);
  }
  GroupFamilies();
  FindSimilarFonts();
}

void Catalog::GroupFamilies() {
  for (const OfferedFont& font : fonts_) {
    const auto [entry, isNew] = familyBySlug_.try_emplace(Slug(font.familyName), families_.size());
    if (isNew) families_.push_back({.slug = entry->first, .displayFont = &font});
    Family& family = families_[entry->second];
    family.fonts.push_back(&font);
    if (font.styleName == "Regular") family.displayFont = &font;
  }
}

// Sorted by their tags, the families that look alike stand side by side.
void Catalog::FindSimilarFonts() {
  std::vector<Family*> order;
  order.reserve(families_.size());
  for (Family& family : families_) order.push_back(&family);
  std::ranges::stable_sort(
      order, {}, [](const Family* family) -> auto& { return family->displayFont->tags; });

  for (std::size_t at = 0; at < order.size(); ++at) {
    auto& similar = order[at]->similarFonts;
    for (std::size_t distance = 1; distance <= kSimilarFonts; ++distance) {
      if (at + distance < order.size()) similar.push_back(order[at + distance]->displayFont);
      if (at >= distance) similar.push_back(order[at - distance]->displayFont);
    }
    similar.resize(std::min(similar.size(), kSimilarFonts));
  }
}

const OfferedFont* Catalog::FindById(const std::string& id) const { return Find(byId_, id); }

const OfferedFont* Catalog::FindByPostScriptName(const std::string& name) const {
  const OfferedFont* font = Find(byName_, name);
  return font ? font : Find(byPrefix_, std::string_view(name).substr(0, name.find_first_of("-_")));
}

bool Catalog::HasSlug(const std::string& slug) const { return familyBySlug_.contains(slug); }

std::string Catalog::Version() const { return std::to_string(Fingerprint(FamiliesJson())); }

std::string Catalog::FamiliesJson() const {
  JsonWriter json;
  json.List(families_, [&](const Family& family) {
    const auto writeFont = [&](const OfferedFont* font) { WriteFont(json, *font, family.slug, family.similarFonts); };
    json.Object([&] {
      json["slug"].Value(family.slug);
      json["matched_font_count"].Value(family.fonts.size());
      json["public_at"].Value(family.displayFont->publishedAt);
      json["featured_rank"].Value(family.fonts.size());
      json["display_font"];
      writeFont(family.displayFont);
      json["fonts"].List(family.fonts, writeFont);
    });
  });
  return json.Text();
}

std::string Catalog::AllFontsJson() const {
  JsonWriter json;
  json.List(fonts_, [&](const OfferedFont& font) {
    json.Object([&] {
      json["postscript_name"].Value(font.postScriptName);
      json["sync_font_id"].Value(font.id);
      json["sync_font_size"].Value(font.fileSize);
      WriteVariationPrefix(json, font);
    });
  });
  return json.Text();
}

}  // namespace nimbra
