#include "folvane/fontmenu/font_source.h"

#include <algorithm>
#include <unordered_map>

#include "folvane/cloud/seeds.h"
#include "folvane/fontmenu/filter_manager.h"
#include "folvane/fontmenu/find_list.h"
#include "folvane/fontmenu/font_menu_prefs.h"
#include "folvane/fontmenu/font_traits.h"
#include "folvane/fontmenu/font_tree.h"
#include "folvane/fontmenu/velloc_utils.h"
#include "folvane/fonts/font_mgr.h"
#include "folvane/object/boss_table.h"
#include "folvane/object/implementations.h"
#include "folvane/object/listener.h"
#include "folvane/object/session.h"

namespace {

constexpr const char* kSeparatorText = "-";
constexpr std::string_view kStyleMark = " :";
constexpr std::string_view kCloudStyleMark = ":";

/// The families that a list is made from.
struct Families {
  std::vector<FamilyPtr> recent;
  std::vector<FamilyPtr> listed;

  bool operator==(const Families&) const = default;
};

Families GatherFamilies(const IFontSource::Contents& contents) {
  const Ref fonts = QuerySession<IFontMgr>();
  if (!fonts) return {};
  const auto accepts = [&](const FamilyPtr& family) { return !contents.accepts || contents.accepts(*family); };

  Families families;
  std::ranges::copy_if(fonts->GetFamilies(), std::back_inserter(families.listed), accepts);
  if (!contents.recentFonts) return families;

  const FontMenuValues& prefs = GetFontMenuPrefs();
  for (const KvString& name : prefs.recentFonts) {
    if (std::ssize(families.recent) >= prefs.recentFontsShown) break;
    const FontPtr font = fonts->QueryFont(name);
    const FamilyPtr family = font ? fonts->QueryFamily(font->GetFamilyName()) : nullptr;
    // Each applied font takes the place of its family's, but two instances' merged lists can hold one of each.
    if (family && accepts(family) && std::ranges::count(families.recent, family) == 0)
      families.recent.push_back(family);
  }
  return families;
}

/// The rows before the cloud rows. They only point to the shared fonts; texts are made when asked for.
class InstalledRows {
 public:
  struct Row {
    const FamilyPtr* family = nullptr;  ///< Null for the separator.
    const FontPtr* style = nullptr;     ///< Null for a family.

    KvString Name(std::string_view styleMark) const {
      if (!family) return kSeparatorText;
      if (!style) return (*family)->GetName();
      return std::string((*family)->GetName().Utf8()).append(styleMark).append((*style)->GetStyleName().Utf8());
    }
  };

  InstalledRows(Families families, bool withStyles) : families_(std::move(families)) {
    for (const FamilyPtr& family : families_.recent) rows_.push_back({&family});
    if (!rows_.empty()) rows_.emplace_back();
    firstListRow_ = Count();

    familyRows_.reserve(families_.listed.size());
    for (const FamilyPtr& family : families_.listed) {
      familyRows_.emplace(family->GetName().Utf8(), Count());
      rows_.push_back({&family});
      if (!withStyles || family->GetFaces().size() == 1) continue;
      for (const FontPtr& face : family->GetFaces()) rows_.push_back({&family, &face});
    }
  }
  InstalledRows(const InstalledRows&) = delete;
  InstalledRows& operator=(const InstalledRows&) = delete;

  const Families& MadeFrom() const { return families_; }
  FontRowID Count() const { return rows_.size(); }
  FontRowID FirstListRow() const { return firstListRow_; }
  const Row* At(FontRowID row) const { return row < Count() ? &rows_[row] : nullptr; }

  std::optional<FontRowID> Find(std::string_view text) const {
    if (const auto family = familyRows_.find(text); family != familyRows_.end()) return family->second;
    const auto family = familyRows_.find(text.substr(0, text.find(kStyleMark)));
    if (family == familyRows_.end()) return std::nullopt;
    for (FontRowID row = family->second + 1; row < Count() && rows_[row].style; ++row) {
      if (rows_[row].Name(kStyleMark).Utf8() == text) return row;
    }
    return std::nullopt;
  }

 private:
  Families families_;
  std::vector<Row> rows_;
  std::unordered_map<std::string_view, FontRowID> familyRows_;
  FontRowID firstListRow_ = 0;
};

class FontFamilySource : public CKvUnknown<IFontSource> {
 public:
  using CKvUnknown::CKvUnknown;

  void SetContents(Contents contents) final { contents_ = std::move(contents); }

  bool Refresh() override {
    Families families = GatherFamilies(contents_);
    if (installed_ && installed_->MadeFrom() == families) return false;
    Fill(std::move(families));
    AnnounceRows();
    return true;
  }

  void RefreshCloudRows() override {}

  FontRowID AddCloudRow(CloudRow row) override {
    const FontRowID id = GetRowCount();
    cloudRowsByText_.emplace(row.text, id);
    cloud_.push_back(std::move(row));
    return id;
  }

  FontRowID GetRowCount() const final {
    const FontRowID installed = Installed().Count();
    return installed + cloud_.size();
  }

  FontRowID GetFirstListRowId() const final { return Installed().FirstListRow(); }

  bool IsSeparatorRow(FontRowID row) const final {
    const auto* installed = Installed().At(row);
    return installed && !installed->family;
  }

  KvString GetRowText(FontRowID row) const final {
    const auto* installed = Installed().At(row);
    return installed ? installed->Name(kStyleMark) : Cloud(row).text;
  }

  std::optional<FontRowID> FindRow(const KvString& text) const final {
    if (const auto row = Installed().Find(text.Utf8())) return row;
    const auto found = cloudRowsByText_.find(text);
    return found == cloudRowsByText_.end() ? std::nullopt : std::optional(found->second);
  }

  KvString GetRowFontName(FontRowID row) const final {
    const auto* installed = Installed().At(row);
    return installed ? installed->Name(" ") : Cloud(row).fontName;
  }

  KvString GetRowFamilyName(FontRowID row) const final {
    const FamilyPtr& family = GetRowFamily(row);
    return family ? family->GetName() : Cloud(row).familyName;
  }

  const FontPtr& GetRowFont(FontRowID row) const final {
    static const FontPtr kNoFont;
    const auto* installed = Installed().At(row);
    if (!installed || !installed->family) return kNoFont;
    return installed->style ? *installed->style : (*installed->family)->GetDefaultFace();
  }

  const FamilyPtr& GetRowFamily(FontRowID row) const final {
    static const FamilyPtr kNoFamily;
    const auto* installed = Installed().At(row);
    return installed && installed->family ? *installed->family : kNoFamily;
  }

 protected:
  virtual bool ListsStyles() const { return false; }
  virtual void Filled() {}
  virtual void AnnounceRows() { Broadcast(this, kFontRowsChangedMsg, kIID); }

  bool IsFilled() const { return installed_.has_value(); }

  /// The first fill is no change that anyone could have missed, so it is not announced.
  const InstalledRows& Installed() const {
    if (!installed_) const_cast<FontFamilySource*>(this)->Fill(GatherFamilies(contents_));
    return *installed_;  // NOLINT(bugprone-unchecked-optional-access): Fill has just set it
  }

  const std::vector<CloudRow>& CloudRows() const { return cloud_; }

  std::vector<CloudRow> ForgetCloudRows() {
    cloudRowsByText_.clear();
    return std::exchange(cloud_, {});
  }

 private:
  void Fill(Families families) {
    installed_.emplace(std::move(families), ListsStyles());
    ForgetCloudRows();
    Filled();
  }

  const CloudRow& Cloud(FontRowID row) const {
    static const CloudRow kNoRow;
    const FontRowID first = Installed().Count();
    return row >= first && row - first < cloud_.size() ? cloud_[row - first] : kNoRow;
  }

  Contents contents_;
  std::optional<InstalledRows> installed_;
  std::vector<CloudRow> cloud_;
  std::unordered_map<KvString, FontRowID> cloudRowsByText_;
};
HOST_IMPLEMENTATION(FontFamilySource);

class FontMenuSource final : public FontFamilySource {
 public:
  using FontFamilySource::FontFamilySource;

  bool Refresh() override {
    // A list that is about to open does not wait for the next notification.
    if (const Ref news = QuerySession<IVellocNotificationHandler>(); news && news->CheckFontSet())
      QuerySession<IVellocFontSeedMgr>()->Update(/*force=*/false);
    return FontFamilySource::Refresh();
  }

  void RefreshCloudRows() override {
    if (!IsFilled()) return;
    const FontRowID first = Installed().Count();
    if (const Ref tree = Query<IFontMenuTreeData>(this); tree && GetRowCount() > first)
      tree->RemoveRange(first, GetRowCount() - 1);
    if (const Ref findList = Query<IKillerFindListData>(this))
      std::erase_if(findList->GetMasterList(), [&](const auto& entry) { return entry.GetID() >= first; });
    const std::vector<CloudRow> before = ForgetCloudRows();
    AddCloudRows();
    if (CloudRows() != before) AnnounceRows();
  }

  FontRowID AddCloudRow(CloudRow row) override {
    AddToTree(Query<IFontMenuTreeData>(this), GetRowCount(), row.fontName, row.isStyle);
    return FontFamilySource::AddCloudRow(std::move(row));
  }

 private:
  bool ListsStyles() const override { return true; }

  void Filled() override {
    const Ref tree = Query<IFontMenuTreeData>(this);
    if (tree) tree->Clear();

    // Otherwise a font that was activated from the cloud would get no entry in the find list.
    const Ref cloud = IVellocUtils::Get();
    cloud->SetNameMatchingSuspended(true);
    for (FontRowID id = 0; const auto* row = Installed().At(id); ++id) AddToTree(tree, id, row->Name(" "), row->style);
    cloud->SetNameMatchingSuspended(false);
    AddCloudRows();
  }

  void AnnounceRows() override {
    FontFamilySource::AnnounceRows();
    ApplyFilters();
  }

  void ApplyFilters() {
    if (const Ref filters = Query<IFontFilterManager>(this)) filters->ApplyFilters();
  }

  void AddCloudRows() {
    const Ref cloud = IVellocUtils::Get();
    if (cloud->GetClientStatus() != IVellocUtils::ClientStatus::kNotStarted)
      cloud->GetQuickApplyNodes(Installed().Count() - 1, *this);
  }

  void AddToTree(const Ref<IFontMenuTreeData>& tree, FontRowID row, const KvString& name, bool isStyle) {
    if (!tree) return;
    if (isStyle) return tree->AddChild(lastFamily_, row, name);
    tree->AddFamily(row, name);
    lastFamily_ = row;
  }

  FontRowID lastFamily_ = 0;
  Listener traitChanges_{GetExecutionContextSession(), IFontClassifier::kIID, [this] { ApplyFilters(); }};
  Listener catalogueChanges_{GetExecutionContextSession(), IVellocFontSeedMgr::kIID, kCloudFontSetChangedMsg,
                             [this] { RefreshCloudRows(); }};
};
HOST_IMPLEMENTATION(FontMenuSource);

class FontNameUtils final : public CKvUnknown<IFontNameUtils> {
 public:
  using CKvUnknown::CKvUnknown;

  std::vector<KvString> Split(const KvString& rowText) const override {
    const std::string& text = rowText.Utf8();
    if (text.empty()) return {};
    const std::string_view mark = rowText.Contains(kStyleMark) ? kStyleMark : kCloudStyleMark;
    const std::size_t at = text.find(mark);
    if (at == std::string::npos || IsFamilyName(rowText)) return {rowText.StripWhiteSpace()};
    return {KvString(text.substr(0, at)).StripWhiteSpace(), KvString(text.substr(at + mark.size())).StripWhiteSpace()};
  }

  KvString ToFontName(const KvString& rowText) const override {
    const std::vector<KvString> parts = Split(rowText);
    if (parts.empty()) return {};
    return parts.size() == 1 ? parts.front() : parts.front() + " " + parts.back();
  }

 private:
  /// A family's own name may have a colon in it.
  static bool IsFamilyName(const KvString& text) {
    const Ref fonts = QuerySession<IFontMgr>();
    return fonts && fonts->QueryFamily(text);
  }
};
constexpr ImplementationID kFontNameUtilsImpl = NamedID("FontNameUtils");
HOST_IMPLEMENTATION(FontNameUtils);

using AbsentVellocUtils = CKvUnknown<IVellocUtils>;
constexpr ImplementationID kAbsentVellocUtilsImpl = NamedID("AbsentVellocUtils");
HOST_IMPLEMENTATION(AbsentVellocUtils);

constexpr ClassID kAbsentVellocUtilsBoss = NamedID("AbsentVellocUtilsBoss");

const BossTable kBosses{
    {.addTo = kUtilsBoss, .with = {{IFontNameUtils::kIID, kFontNameUtilsImpl}}},
    {.id = kAbsentVellocUtilsBoss, .with = {{IVellocUtils::kIID, kAbsentVellocUtilsImpl}}},
};

}  // namespace

Ref<IVellocUtils> IVellocUtils::Get() {
  const Ref served = UtilsBoss::QueryUtils<IVellocUtils>();
  return served ? served : CreateObject<IVellocUtils>(kAbsentVellocUtilsBoss);
}

void GenericFindListData::SearchAndSort(const KvString& text) {
  auto [first, second, third] = SearchList(text.ToUpper(), master_);
  matches_ = std::move(first);
  matches_.insert(matches_.end(), second.begin(), second.end());
  matches_.insert(matches_.end(), third.begin(), third.end());
}
