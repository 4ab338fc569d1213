#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "nimbra/fonts.h"

namespace nimbra {

/// The offered fonts by family, and the two JSON texts that describe them. Immutable.
class Catalog {
 public:
  explicit Catalog(std::vector<OfferedFont> fonts);
  Catalog(const Catalog&) = delete;
  Catalog& operator=(const Catalog&) = delete;

  const std::vector<OfferedFont>& Fonts() const { return fonts_; }
  /// Null when there is none. The name of a variable font's instance finds the variable font.
  const OfferedFont* FindById(const std::string& id) const;
  const OfferedFont* FindByPostScriptName(const std::string& name) const;
  bool HasSlug(const std::string& slug) const;

  /// Changes when the fonts do.
  std::string Version() const;

  /// One object per family, with its display font and its fonts.
  std::string FamiliesJson() const;
  /// One short record per font.
  std::string AllFontsJson() const;

 private:
  struct Family {
    std::string slug;
    std::vector<const OfferedFont*> fonts;
    const OfferedFont* displayFont = nullptr;
    std::vector<const OfferedFont*> similarFonts;
  };

  void GroupFamilies();
  void FindSimilarFonts();

  std::vector<OfferedFont> fonts_;
  std::vector<Family> families_;
  std::unordered_map<std::string, std::size_t> familyBySlug_;
  std::unordered_map<std::string_view, const OfferedFont*> byId_, byName_, byPrefix_;
};

}  // namespace nimbra
