#include <algorithm>
#include <optional>

#include "folvane/fontmenu/find_list.h"
#include "folvane/fontmenu/velloc_utils.h"
#include "folvane/object/locale.h"
#include "fontmenu/font_hierarchy.h"
#include "fontmenu/font_menu_utils.h"
#include "plugin/factory.h"

namespace {

struct NamePair {
  KvString shown;  ///< In the names that the interface shows.
  KvString other;  ///< In their other form; empty when it is the same.
};

/// A face's entry names its family by the family's name, which the face may give differently.
NamePair EntryNames(const IFontFamily& family, const IKvFont& face) {
  KvString first = family.GetName().Utf8() + " " + face.GetStyleName().Utf8();
  // Most fonts have one form only, and a fill makes tens of thousands of entries.
  if (&family.GetNativeName() == &family.GetName() && !face.HasNativeNames()) return {std::move(first), {}};
  KvString second = family.GetNativeFullName(face);
  if (WLocaleSetting::GetLocale().GetUIScript() != 0) std::swap(first, second);
  if (first == second) second = {};
  return {std::move(first), std::move(second)};
}

class FontMenuTreeData final : public CKvUnknown<IFontMenuTreeData> {
 public:
  using CKvUnknown::CKvUnknown;

  void AddFamily(FontRowID node, const KvString& displayName) override { AddChild(kRoot, node, displayName); }

  void AddChild(FontRowID parent, FontRowID node, const KvString& displayName) override {
    hierarchy_.AddNode(node, parent);
    AddFindListEntry(parent, node, displayName);
  }

  void Clear() override {
    hierarchy_.Clear();
    if (findList_) findList_->GetMasterList().clear();
  }

  void RemoveRange(FontRowID first, FontRowID last) override { hierarchy_.RemoveRange(first, last); }

  std::int32_t GetRootChildCount() const override { return GetChildCount(kRoot); }
  FontRowID GetNthRootChild(std::int32_t index) const override { return GetNthChild(kRoot, index); }
  std::int32_t GetChildCount(FontRowID parent) const override { return hierarchy_.GetChildCount(parent); }
  FontRowID GetParent(FontRowID node) const override { return hierarchy_.GetParent(node); }

  FontRowID GetNthChild(FontRowID parent, std::int32_t index) const override {
    return hierarchy_.GetNthChild(index, parent);
  }

  std::int32_t GetChildIndex(FontRowID parent, FontRowID child) const override {
    return hierarchy_.GetChildIndex(child, parent);
  }

  const FontHierarchy& GetHierarchy() const override { return hierarchy_; }
  void SetHierarchy(FontHierarchy hierarchy) override { hierarchy_ = std::move(hierarchy); }

 private:
  static constexpr FontRowID kRoot = FontHierarchy::kRoot;

  /// The cloud bridge makes the entries of its own rows.
  bool IsLeftToTheCloud(const KvString& name) const {
    return cloud_->GetClientStatus() != IVellocUtils::ClientStatus::kNotStarted &&
           (cloud_->IsBuildingCloudNodes() || cloud_->MatchFontName(name.Utf8()));
  }

  void AddFindListEntry(FontRowID parent, FontRowID node, const KvString& name) {
    if (IsLeftToTheCloud(name) || name.IsEmpty() || !source_ || !findList_) return;
    if (node < source_->GetFirstListRowId()) return;
    const Ref utils = utils_.Lock();
    const FontPtr font = utils ? utils->QueryFont(name) : nullptr;
    const FamilyPtr family = font ? utils->QueryFamilyOfFont(*font) : nullptr;
    if (!family || font->GetInfo().status != IKvFont::Status::kInstalled) return;

    // A family's own entry gives way to those of its styles.
    auto& entries = findList_->GetMasterList();
    if (!entries.empty() && entries.back().GetID() == parent) entries.pop_back();
    NamePair names = EntryNames(*family, *font);
    entries.emplace_back(std::move(names.shown), node, names.other);
  }

  FontHierarchy hierarchy_;

  // Looked up once, since a fill adds tens of thousands of rows. The first two share this object's boss.
  IFontSource* const source_ = Query<IFontSource>(this).Get();
  IKillerFindListData* const findList_ = Query<IKillerFindListData>(this).Get();
  const Ref<IVellocUtils> cloud_ = IVellocUtils::Get();
  const WeakRef<IFontMenuUIUtils> utils_ = UtilsBoss::QueryUtils<IFontMenuUIUtils>();
};
IMPLEMENTATION(FontMenuTreeData);

/// Ranks the entries: those that begin with the text, those that contain it, those that contain each of its words.
class FontMenuTreeFindListData final : public GenericFindListData {
 public:
  using GenericFindListData::GenericFindListData;

 private:
  Ranks SearchList(const KvString& text, const MasterList& master) const override {
    std::vector<KvString> words = StringUtils::TokenizeByWhitespace(text);
    const bool isOneWord = words.size() == 1 && words.front() == text;
    const auto wordsToTry = isOneWord ? std::nullopt : std::optional(std::move(words));

    Ranks ranks;
    for (const QuickApplyFindListNode& entry : master) MatchNode(entry, text, wordsToTry, ranks);
    return ranks;
  }

  /// The better of the ranks of the entry's two names.
  static void MatchNode(const QuickApplyFindListNode& entry, const KvString& text,
                        const std::optional<std::vector<KvString>>& words, Ranks& ranks) {
    const int rank =
        std::min(RankOf(entry.GetUpperCaseText(), text, words), RankOf(entry.GetOtherUpperCaseText(), text, words));
    if (rank == kNoMatch) return;
    (rank == 0 ? ranks.first : rank == 1 ? ranks.second : ranks.third).push_back(&entry);
  }

  static constexpr int kNoMatch = 3;

  static int RankOf(const KvString& name, const KvString& text, const std::optional<std::vector<KvString>>& words) {
    if (name.IsEmpty()) return kNoMatch;
    const std::size_t at = name.Utf8().find(text.Utf8());
    if (at != std::string::npos) return at == 0 ? 0 : 1;
    const auto contains = [&](const KvString& word) { return name.Contains(word.Utf8()); };
    return words && std::ranges::all_of(*words, contains) ? 2 : kNoMatch;
  }
};
IMPLEMENTATION(FontMenuTreeFindListData);

}  // namespace
