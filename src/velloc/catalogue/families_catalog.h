#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

#include "catalogue/catalog_store.h"
#include "catalogue/font_set.h"
#include "runtime/async_jobs.h"
#include "runtime/guarded.h"

namespace vl {

class FamilyReader;
class FontManager;

/// Builds the font model from the families catalogue, and keeps the set of all families. Any thread.
class FamiliesCatalog {
 public:
  explicit FamiliesCatalog(FontManager& manager) : mManager(manager) {}

  /// Processes the service's answer on a thread of its own, after any earlier one. An empty answer stands for the
  /// stored copy.
  void StartCatalogParserThread(std::string answer);

  /// An empty handle until a catalogue has been processed.
  VLFontSet ExploreSet() const { return VLFontSet(mExploreSet.Get()); }
  void DropExploreSet() { mExploreSet.Set(nullptr); }

 private:
  /// Where the text of a catalogue comes from.
  enum class Source { kService, kStoredCopy };

  void ReceivedAllFamilies(std::string answer);
  CatalogText AcceptNewCatalog(std::string answer);
  CatalogText ReuseStoredCatalog();
  void RetryOrGiveUp(std::string_view reason);
  /// False when the stored copy just read is dropped and the catalogue asked for again.
  bool KeepStoredCopy(const FamilyReader& reader);
  std::shared_ptr<FontSet> BuildModel(plexar::serialize::JsonValue::List families, Source source);
  void PrepareFamily(const FontFamilyPtr& family, const FamilyReader& reader);
  void Publish(const std::shared_ptr<FontSet>& set, const CatalogText& catalog);
  void SetDoneWhileServing(const std::shared_ptr<FontSet>& set);

  FontManager& mManager;
  SerialJobs mParser;
  Guarded<std::shared_ptr<FontSet>> mExploreSet;
  std::atomic<bool> mStoredCopySetAside = false;  ///< Once a start.
};

}  // namespace vl
