// The two catalogues as the service might send them, and the lookup maps.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "catalogue/all_fonts_catalog.h"
#include "catalogue/catalog_store.h"
#include "catalogue/families_catalog.h"
#include "catalogue/font_loader.h"
#include "catalogue/font_lookup.h"
#include "catalogue/font_manager.h"
#include "catalogue/font_map_tables.h"
#include "catalogue/font_repo.h"
#include "nimbra/service.h"
#include "storage/utils.h"
#include "targets.h"
#include "velloc/velloc.h"
#include "zut/client.h"

namespace bad_input {
namespace {

using namespace vl;

// Feeds arbitrary bytes to the readers of catalogues and lookup maps, and throws through Require
// when a promise is broken. CatalogueTarget starts the library once and keeps it running; for each
// input its Feed clears what the last one left, lets the derived Process parse and use the answer,
// and then demands a model or an error. The derived targets pass fonts they find to Store, which
// checks where the font's file ends up. LookupMapsTarget needs no library: it compares
// FontMapTables with a plain search through the same entries.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  std::istringstream stream(text);
  // A separator at the very end adds no empty piece, but two in a row do: "a\n\nb\n" split at the
  // line breaks gives "a", "" and "b".
  for (std::string piece; std::getline(stream, piece, separator);) pieces.push_back(piece);
  return pieces;
}

/// The running library. It has no access token, so the only catalogue that it ever gets is the input.
class CatalogueTarget : public Target {
 protected:
  // The members are initialised before this body runs, so service_ exists when the library starts.
  // It also outlives the destructor's body, which shuts things down in reverse order.
  explicit CatalogueTarget(std::uint32_t cacheMode) {
    ZutInit(GRUser::Instance().GetProcFetcher());
    clientId_ = VLInitialize({.trackingID = "tracking",
                              .userID = "abc@example.org",
                              .statusCallback = [](auto&&...) { return true; },
                              .cacheModeBits = cacheMode});
  }

  ~CatalogueTarget() override {
    VLTerminate(clientId_);
    ZutTerminate();
  }

  /// As if its download had arrived: this is where an id from the catalogue becomes a file name.
  void Store(const FontPtr& font) const {
    if (!font || font->GetKey().empty()) return;
    const auto manager = FontManager::Current();
    manager->Loader().ReceivedFontFile({.font = font}, fontBytes_);
    const std::filesystem::path file = font->GetFontFilePath();
    // Normalising resolves any ".." that came in with an id. If the cache folder is /d/fonts/,
    // then /d/fonts/../x becomes /d/x, whose parent /d/ differs, and the check fails. Appending ""
    // gives the parent a trailing slash to match the folder's spelling. An empty path passes, as
    // there is no file to judge.
    Require(file.empty() || file.lexically_normal().parent_path() / "" == manager->Config()->folders.GetFontsCacheDir(),
            "a font's file lies in the fonts folder");
    // Memory and file are both given up again, so a font stored for one input is not found by the
    // next.
    font->FreeMemDataStore();
    utils::RemoveFile(file);
  }

 private:
  virtual void Process(FontManager& manager, const std::string& answer) = 0;

  void Feed(const std::string& input) final {
    if (input.empty()) return;  // Not a catalogue: it is how the service says that the stored one is still good.
    const auto manager = FontManager::Current();
    VLRefresh("");
    // The target is reused for many inputs. Without these resets, an earlier catalogue or retry
    // count could decide how this input is handled.
    manager->Lookup().Clear();
    manager->Catalogs().RemoveStoredCatalog();
    manager->Catalogs().SetJsonRetryCount(0);
    Process(*manager, input);
    // Process must not return before parsing has ended, or this would look at a half-finished
    // state.
    Require(IsVlReady() || VLGetError().code != VLErrorCode::Error_None, "a catalogue ends in a model or an error");
  }

  const nimbra::Service service_{{}};
  // The same font bytes are delivered for whatever font the catalogue names.
  const std::string fontBytes_ = test::Contents(nimbra::PackagedFontFolders()[1] + "/ComicNeue-Regular.otf");
  std::string clientId_;
};

class FamiliesTarget final : public CatalogueTarget {
 public:
  FamiliesTarget() : CatalogueTarget(cache_mode::kCloudFonts) {}

 private:
  void Process(FontManager& manager, const std::string& answer) override {
    manager.Families().StartCatalogParserThread(answer);
    // The parser runs on another thread, and the sets read below are only meaningful once it is
    // done.
    WaitForAsyncJobs();

    const VLFontSet set = VLGetExploreFonts();
    for (const VLFontSet& view : {set, set.Filter({}), set.FeaturedFonts()}) {
      for (std::uint64_t i = 0; i < view.GetNumFontFamilies(); ++i) Browse(view.GetNthFontFamily(i));
    }
    for (const FontFamilyPtr& family : FontRepo::GetInstance()->GetFamilies()) Store(family->DisplayFont());
  }

  // The results are dropped on purpose: the calls are made so that a bad index or dangling
  // reference behind them shows up.
  static void Browse(const VLFontFamily& family) {
    family.GetSyncStatus();
    for (std::uint64_t i = 0; i < family.GetNumFonts(); ++i) {
      const VLFont font = family.GetNthFont(i);
      Require(!font.IsEmpty(), "a family has as many fonts as it says");
      font.GetFamily();
      for (const VLFont& similar : font.GetSimilarFonts()) similar.GetFontName();
    }
  }
};

class AllFontsTarget final : public CatalogueTarget {
 public:
  AllFontsTarget() : CatalogueTarget(cache_mode::kUsedFonts) {}

 private:
  void Process(FontManager& manager, const std::string& answer) override {
    ReceivedAllFontsInfo(manager, answer);
    FontLookup& lookup = manager.Lookup();
    // Cutting at the quotes yields the strings of the JSON without parsing it, along with the
    // scraps between them: {"id":"f1"} gives {, id, :, f1 and }. The scraps serve as names that
    // should not be known.
    for (const std::string& text : Split(answer, '"')) {
      Store(lookup.GetFontFromUseFontsRepo(text));
      lookup.GetVariableFont(text);
      lookup.GetFontFromNbInfoMap(utils::GetFontKey(text));
    }
  }
};

/// The input's lines are names and ids in turn. The maps must answer for exactly those, also when their first file
/// is damaged between its writing and its mapping.
class LookupMapsTarget final : public Target {
  void Feed(const std::string& input) override {
    const std::vector<std::string> lines = Split(input, '\n');
    std::vector<FontMapTables::Entry> entries;
    // An odd last line is left out, so five lines make two entries, with i = 0 and 2. Passing i as
    // a value of its own keeps entries apart even when name and id repeat, and the flag is set on
    // every other entry.
    for (std::size_t i = 0; i + 1 < lines.size(); i += 2) entries.push_back({lines[i], lines[i + 1], i, i % 4 == 0});

    // The hook left by the previous call refers to that call's input, which may be gone, so it
    // must be cleared before anything is written.
    beforeWrite = nullptr;
    RequireAnswers(FontMapTables(entries, DataFolder() + "/"), entries, lines);

    // The hook runs before its own file is written, so it can only damage the file of the call
    // before. With files a and b, the call for a just remembers the path, and the call for b
    // damages a. The captured string keeps its value between calls because the lambda is mutable.
    beforeWrite = [&, first = std::string()](const std::string& path) mutable {
      if (!first.empty()) Damage(first, input);
      first = path;
    };
    RequireAnswers(FontMapTables(entries, DataFolder() + "/"), entries, lines);
  }

  static void Damage(const std::string& path, std::string_view noise) {
    constexpr std::size_t kLongestDamage = 8;
    noise = noise.substr(0, kLongestDamage);
    // Opening for reading as well as writing keeps the existing contents; writing alone would
    // truncate the file.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    // The place follows from the noise, so an input repeats its damage: a hash of 1234 in a file
    // of 100 bytes gives offset 34. The file must not be empty, as its size is the divisor.
    file.seekp(std::hash<std::string_view>()(noise) % std::filesystem::file_size(path));
    file << noise;
  }

  static void RequireAnswers(const FontMapTables& maps, std::span<const FontMapTables::Entry> entries,
                             const std::vector<std::string>& lines) {
    // This covers the ids and an unpaired last line too, which must yield nothing unless they are
    // also names.
    for (const std::string& line : lines) {
      const auto font = maps.FindByPostScriptName(line);
      // Works both ways: a font that is found must match an entry in name, id and size, and when
      // none is found no entry may bear the name. If a name occurs twice, either entry is
      // accepted.
      const auto isFont = [&](const auto& entry) {
        return entry.postScriptName == line &&
               (!font || (entry.fontId == font->fontId && entry.fileSize == font->fileSize));
      };
      Require(font.has_value() == std::ranges::any_of(entries, isFont), "a name finds its own font, or none");

      const std::string key = utils::GetFontKey(line);
      const auto name = maps.FindPostScriptNameOfKey(key);
      const auto hasKey = [&](const auto& entry) {
        return (!name || entry.postScriptName == *name) && utils::GetFontKey(entry.fontId) == key;
      };
      Require(name.has_value() == std::ranges::any_of(entries, hasKey), "a key finds its own name, or none");
    }
  }
};

}  // namespace

std::unique_ptr<Target> MakeFamiliesTarget() { return std::make_unique<FamiliesTarget>(); }
std::unique_ptr<Target> MakeAllFontsTarget() { return std::make_unique<AllFontsTarget>(); }
std::unique_ptr<Target> MakeLookupMapsTarget() { return std::make_unique<LookupMapsTarget>(); }

}  // namespace bad_input
