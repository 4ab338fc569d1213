#include "folvane/fontmenu/font_source.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "folvane/cloud/seeds.h"
#include "folvane/fontmenu/filter_manager.h"
#include "folvane/fontmenu/find_list.h"
#include "folvane/fontmenu/font_menu_prefs.h"
#include "folvane/fontmenu/font_traits.h"
#include "folvane/fontmenu/font_tree.h"
#include "folvane/fontmenu/searchable_drop_down.h"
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

/// The installed rows and the separator. A row points to its fonts in the lists that it was made from, which are kept
/// while an open list shows it.
class InstalledRows {
 public:
  struct Row {
    const FamilyPtr* family = nullptr;  ///< Null for the separator.
    const FontPtr* style = nullptr;     ///< Null for a family.

    /// The first form names the font the same under any interface.
    enum class Form { kFirst, kNative, kShown };

    KvString Name(std::string_view styleMark, Form form = Form::kFirst) const {
      if (!family) return kSeparatorText;
      const IFontFamily& names = **family;
      const KvString& familyName = form == Form::kFirst    ? names.GetName()
                                   : form == Form::kNative ? names.GetNativeName()
                                                           : names.GetDisplayName();
      if (!style) return familyName;
      const IKvFont& face = **style;
      const KvString& styleName = form == Form::kFirst    ? face.GetStyleName()
                                  : form == Form::kNative ? face.GetNativeStyleName()
                                                          : face.GetDisplayStyleName();
      return std::string(familyName.Utf8()).append(styleMark).append(styleName.Utf8());
    }
  };

  /// Numbers the rows in the order in which they are listed.
  InstalledRows(Families families, bool withStyles) : families_(std::move(families)) {
    for (const FamilyPtr& family : families_.recent) Add({&family});
    if (!rows_.empty()) Add({});
    firstListRow_ = End();
    AddList(withStyles, [this](Row&& row) { return Add(std::move(row)); });
  }

  /// For a list that is open: every row keeps its number. The rows that are new are numbered from `firstNew` on,
  /// and those that are gone stay out of the list under their old number. Of the recent families, those that are
  /// still installed stay; one that has become recent waits for the next fill, as it would need a number of the list.
  /// Takes over what `before` was made from, since the rows that it hands on point into it.
  InstalledRows(Families families, bool withStyles, InstalledRows& before, FontRowID firstNew)
      : families_(std::move(families)), rows_(before.rows_), firstListRow_(before.firstListRow_), renumbered_(true) {
    rows_.resize(std::max<std::size_t>(rows_.size(), firstNew));
    KeepRecent(before);
    AddList(withStyles, [&](Row&& row) {
      const auto kept = before.Find(row.Name(kStyleMark).Utf8());
      if (!kept || (before.At(*kept)->style == nullptr) != (row.style == nullptr)) return Add(std::move(row));
      rows_[*kept] = std::move(row);
      listed_.push_back(*kept);
      return *kept;
    });
    // Moving the lists keeps their elements where they are.
    handedOn_ = std::move(before.handedOn_);
    handedOn_.push_back(std::move(before.families_));
  }

  InstalledRows(const InstalledRows&) = delete;
  InstalledRows& operator=(const InstalledRows&) = delete;

  const Families& MadeFrom() const { return families_; }
  /// Whether a new fill would number the rows otherwise.
  bool IsRenumbered() const { return renumbered_; }
  /// Past the highest number.
  FontRowID End() const { return rows_.size(); }
  FontRowID FirstListRow() const { return firstListRow_; }
  /// In the order of the list.
  const std::vector<FontRowID>& Listed() const { return listed_; }

  const Row* At(FontRowID row) const { return row < End() && rows_[row] ? &*rows_[row] : nullptr; }

  /// Only the rows of the list proper are found.
  std::optional<FontRowID> Find(std::string_view text) const {
    if (const auto family = familyRows_.find(text); family != familyRows_.end()) return listed_[family->second];
    const auto family = familyRows_.find(text.substr(0, text.find(kStyleMark)));
    if (family == familyRows_.end()) return std::nullopt;
    for (std::size_t at = family->second + 1; at < listed_.size() && At(listed_[at])->style; ++at) {
      const Row& row = *At(listed_[at]);
      if (row.Name(kStyleMark).Utf8() == text || row.Name(kStyleMark, Row::Form::kNative).Utf8() == text)
        return listed_[at];
    }
    return std::nullopt;
  }

 private:
  /// The separator goes with the last of them.
  void KeepRecent(const InstalledRows& before) {
    for (const FontRowID id : before.listed_) {
      if (id >= firstListRow_) break;
      Row& row = *rows_[id];
      if (!row.family) continue;
      const auto still = std::ranges::find(families_.recent, (*row.family)->GetName(), &IFontFamily::GetName);
      if (still == families_.recent.end()) continue;
      row.family = &*still;
      listed_.push_back(id);
    }
    if (!listed_.empty()) listed_.push_back(firstListRow_ - 1);
  }

  /// `place` numbers a row and appends it to the list.
  template <typename Place>
  void AddList(bool withStyles, const Place& place) {
    std::size_t count = listed_.size();
    for (const FamilyPtr& family : families_.listed) {
      const std::size_t faces = family->GetFaces().size();
      count += 1 + (withStyles && faces > 1 ? faces : 0);
    }
    rows_.reserve(rows_.size() + count);
    listed_.reserve(count);
    familyRows_.reserve(families_.listed.size());
    std::vector<std::pair<std::string_view, std::size_t>> nativeNames;
    for (const FamilyPtr& family : families_.listed) {
      familyRows_.emplace(family->GetName().Utf8(), listed_.size());
      if (&family->GetNativeName() != &family->GetName())
        nativeNames.emplace_back(family->GetNativeName().Utf8(), listed_.size());
      place({&family});
      if (!withStyles || family->GetFaces().size() == 1) continue;
      for (const FontPtr& face : family->GetFaces()) place({&family, &face});
    }
    // A family's own name wins over another family's native name that happens to be the same.
    for (const auto& [name, at] : nativeNames) familyRows_.emplace(name, at);
  }

  FontRowID Add(Row&& row) {
    rows_.emplace_back(std::move(row));
    listed_.push_back(End() - 1);
    return End() - 1;
  }

  Families families_;
  /// What earlier rows of an open list were made from; their rows point into it, so that a fill costs no count of
  /// references for each row.
  std::vector<Families> handedOn_;
  std::vector<std::optional<Row>> rows_;  ///< By number; empty where the cloud rows lie.
  std::vector<FontRowID> listed_;
  std::unordered_map<std::string_view, std::size_t> familyRows_;  ///< The place of a family in `listed_`.
  FontRowID firstListRow_ = 0;
  bool renumbered_ = false;
};

class FontFamilySource : public CKvUnknown<IFontSource> {
 public:
  using CKvUnknown::CKvUnknown;

  void SetContents(Contents contents) final { contents_ = std::move(contents); }

  bool Refresh() override {
    Families families = GatherFamilies(contents_);
    if (installed_ && !installed_->IsRenumbered() && installed_->MadeFrom() == families) return false;
    Fill(std::move(families));
    AnnounceRows();
    return true;
  }

  void RefreshCloudRows() override {}

  FontRowID AddCloudRow(CloudRow row) override {
    const FontRowID id = GetRowCount();
    if (cloud_.empty()) firstCloudRow_ = id;
    cloudRowsByText_.emplace(row.text, id);
    cloud_.push_back(std::move(row));
    return id;
  }

  FontRowID GetRowCount() const final {
    const FontRowID installed = Installed().End();
    return cloud_.empty() ? installed : std::max<FontRowID>(installed, firstCloudRow_ + cloud_.size());
  }

  FontRowID GetFirstListRowId() const final { return Installed().FirstListRow(); }

  bool IsSeparatorRow(FontRowID row) const final {
    const auto* installed = Installed().At(row);
    return installed && !installed->family;
  }

  KvString GetRowText(FontRowID row) const final {
    const auto* installed = Installed().At(row);
    return installed ? installed->Name(kStyleMark, InstalledRows::Row::Form::kShown) : Cloud(row).text;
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
  /// After `TakeInFonts`.
  virtual void TookInFonts() {}
  virtual void AnnounceRows() { Broadcast(this, kFontRowsChangedMsg, kIID); }

  bool IsFilled() const { return installed_ != nullptr; }

  /// The first fill is no change that anyone could have missed, so it is not announced.
  const InstalledRows& Installed() const {
    if (!installed_) const_cast<FontFamilySource*>(this)->Fill(GatherFamilies(contents_));
    return *installed_;
  }

  /// Lists the fonts as they are now, while a list shows the rows: no row that it shows changes its number, and the
  /// cloud rows stay. Answers whether anything changed.
  bool TakeInFonts() {
    Families families = GatherFamilies(contents_);
    if (Installed().MadeFrom() == families) return false;
    installed_ = std::make_unique<InstalledRows>(std::move(families), ListsStyles(), *installed_, GetRowCount());
    TookInFonts();
    Broadcast(this, kFontRowsChangedMsg, kIID);
    return true;
  }

  const std::vector<CloudRow>& CloudRows() const { return cloud_; }
  FontRowID FirstCloudRow() const { return firstCloudRow_; }

  std::vector<CloudRow> ForgetCloudRows() {
    cloudRowsByText_.clear();
    return std::exchange(cloud_, {});
  }

 private:
  void Fill(Families families) {
    installed_ = std::make_unique<InstalledRows>(std::move(families), ListsStyles());
    ForgetCloudRows();
    Filled();
  }

  const CloudRow& Cloud(FontRowID row) const {
    static const CloudRow kNoRow;
    return row >= firstCloudRow_ && row - firstCloudRow_ < cloud_.size() ? cloud_[row - firstCloudRow_] : kNoRow;
  }

  Contents contents_;
  std::unique_ptr<InstalledRows> installed_;
  std::vector<CloudRow> cloud_;
  FontRowID firstCloudRow_ = 0;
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
    if (!CloudRows().empty()) {
      const FontRowID first = FirstCloudRow(), last = first + CloudRows().size() - 1;
      if (const Ref tree = Query<IFontMenuTreeData>(this)) tree->RemoveRange(first, last);
      if (const Ref findList = Query<IKillerFindListData>(this))
        std::erase_if(findList->GetMasterList(), [&](const auto& entry) { return IsIn(entry, first, last); });
    }
    const FontRowID firstBefore = FirstCloudRow();
    const std::vector<CloudRow> before = ForgetCloudRows();
    AddCloudRows();
    if (CloudRows() != before || FirstCloudRow() != firstBefore) AnnounceRows();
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
    AddInstalledRows(tree);
    AddCloudRows();
  }

  /// The cloud rows go back into the complete tree with their numbers and their entries.
  void TookInFonts() override {
    const Ref tree = Query<IFontMenuTreeData>(this);
    const Ref findList = Query<IKillerFindListData>(this);
    const FontRowID first = FirstCloudRow(), last = first + CloudRows().size() - 1;
    IKillerFindListData::MasterList cloudEntries;
    if (findList && !CloudRows().empty()) {
      std::ranges::copy_if(findList->GetMasterList(), std::back_inserter(cloudEntries),
                           [&](const auto& entry) { return IsIn(entry, first, last); });
    }
    if (tree) tree->Clear();
    AddInstalledRows(tree);

    const Ref cloud = IVellocUtils::Get();
    cloud->SetBuildingCloudNodes(true);
    for (FontRowID id = first; const CloudRow& row : CloudRows()) AddToTree(tree, id++, row.fontName, row.isStyle);
    cloud->SetBuildingCloudNodes(false);
    if (findList) std::ranges::move(cloudEntries, std::back_inserter(findList->GetMasterList()));
  }

  void AnnounceRows() override {
    FontFamilySource::AnnounceRows();
    ApplyFilters();
  }

  void ApplyFilters() {
    if (const Ref filters = Query<IFontFilterManager>(this)) filters->ApplyFilters();
  }

  static bool IsIn(const QuickApplyFindListNode& entry, FontRowID first, FontRowID last) {
    return entry.GetID() >= first && entry.GetID() <= last;
  }

  void AddInstalledRows(const Ref<IFontMenuTreeData>& tree) {
    // Otherwise a font that was activated from the cloud would get no entry in the find list.
    const Ref cloud = IVellocUtils::Get();
    cloud->SetNameMatchingSuspended(true);
    for (const FontRowID id : Installed().Listed()) {
      const auto* row = Installed().At(id);
      AddToTree(tree, id, row->Name(" "), row->style != nullptr);
    }
    cloud->SetNameMatchingSuspended(false);
  }

  void AddCloudRows() {
    const Ref cloud = IVellocUtils::Get();
    if (cloud->GetClientStatus() != IVellocUtils::ClientStatus::kNotStarted)
      cloud->GetQuickApplyNodes(Installed().End() - 1, *this);
  }

  void AddToTree(const Ref<IFontMenuTreeData>& tree, FontRowID row, const KvString& name, bool isStyle) {
    if (!tree) return;
    if (isStyle) return tree->AddChild(lastFamily_, row, name);
    tree->AddFamily(row, name);
    lastFamily_ = row;
  }

  /// While the popup is open its rows keep their numbers, and its filters wait for the user's next step.
  void FontsChanged() {
    if (!IsFilled()) return;
    const Ref menu = Query<QYSearchableDropDownListView>(this);
    if (menu && menu->IsPopupOpen()) {
      TakeInFonts();
    } else {
      FontFamilySource::Refresh();
    }
  }

  FontRowID lastFamily_ = 0;
  Listener traitChanges_{GetExecutionContextSession(), IFontClassifier::kIID, [this] { ApplyFilters(); }};
  Listener catalogueChanges_{GetExecutionContextSession(), IVellocFontSeedMgr::kIID, kCloudFontSetChangedMsg,
                             [this] { RefreshCloudRows(); }};
  Listener fontChanges_{GetExecutionContextSession(), IFontMgr::kIID, kFontsChangedMsg, [this] { FontsChanged(); }};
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
