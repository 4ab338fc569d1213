// The filter state that the host keeps on its bosses, and the commands that store preferences.

#include <map>

#include "active_filters.h"
#include "folvane/fontmenu/popup_change.h"
#include "folvane/object/command.h"
#include "folvane/object/observer.h"
#include "folvane/object/session.h"
#include "folvane/object/stream.h"
#include "fontmenu/browsing_prefs.h"
#include "plugin/factory.h"

namespace {

// Serves twice: on the session preferences it is the stored list, on a command's boss it carries
// the list to be stored. Ids keep the order given, and duplicates are not dropped.
class ActiveFontFilterListData final : public CKvUnknown<IActiveFontFilterListData> {
 public:
  using CKvUnknown::CKvUnknown;

  const FilterIDs& GetFilterIDs() const override { return ids_; }

  void SetFilterIDs(FilterIDs ids) override {
    // Comes before the assignment, as the object has to be marked before its persistent data
    // changes. Setting an equal list marks it too.
    PreDirty(*this);
    ids_ = std::move(ids);
  }

  // The ids are all that is transferred, with no version marker, so a change here changes the
  // format of saved preferences.
  void ReadWrite(IKvStream& stream) {
    stream.XferList(ids_, [&](FilterID& id) { stream.XferID(id); });
  }

 private:
  FilterIDs ids_;
};
PERSISTENT_IMPLEMENTATION(ActiveFontFilterListData);

class SetActiveFontFilterListCommand final : public Command {
 public:
  using Command::Command;

 private:
  using Data = IActiveFontFilterListData;

  void Do() override {
    const Ref own = Query<Data>(this);
    if (const Ref stored = QuerySessionPreferences<Data>(); stored && own) stored->SetFilterIDs(own->GetFilterIDs());
  }

  void DoNotify() override {
    // Sent from the session preferences under the list's interface ID, the pair that
    // FontFilterObserver attaches to. If either differs, the buttons no longer follow the list.
    Broadcast(GetSessionPreferences(), kActiveFontFiltersChangedMsg, Data::kIID, static_cast<ICommand*>(this));
  }
};
IMPLEMENTATION(SetActiveFontFilterListCommand);

class SetVisualFontBrowsingPrefsCmd final : public Command {
 public:
  explicit SetVisualFontBrowsingPrefsCmd(IKvUnknown* boss) : Command(boss) { SetUndoability(Undoability::kNoOwnStep); }

 private:
  void Do() override {
    const Ref own = Query<IVisualFontBrowsingPrefs>(this);
    if (const Ref stored = QuerySessionPreferences<IVisualFontBrowsingPrefs>(); stored && own) own->CopyTo(*stored);
  }
};
IMPLEMENTATION(SetVisualFontBrowsingPrefsCmd);

// One class serves several bosses that differ only in the filter they start with. The ID is not
// persistent, so a new object begins at kInitialID again.
template <FilterID kInitialID>
class BaseFontFilterData final : public CKvUnknown<IFontFilterData> {
 public:
  using CKvUnknown::CKvUnknown;

  FilterID GetFilterID() const override { return id_; }
  void SetFilterID(FilterID id) override { id_ = id; }

 private:
  FilterID id_ = kInitialID;
};
using FontFavoriteFilterData = BaseFontFilterData<FilterID::kFavorites>;
using FontNimbraFilterData = BaseFontFilterData<FilterID::kCloudFonts>;
using FontOpenTypeFilterData = BaseFontFilterData<FilterID::kOpenType>;
using FontClassificationFilterData = BaseFontFilterData<FilterID::kAllClasses>;
using FontSimilarityFilterData = BaseFontFilterData<FilterID::kSimilar>;
using FontRecentlyAddedData = BaseFontFilterData<FilterID::kRecentlyAdded>;
IMPLEMENTATION(FontFavoriteFilterData);
IMPLEMENTATION(FontNimbraFilterData);
IMPLEMENTATION(FontOpenTypeFilterData);
IMPLEMENTATION(FontClassificationFilterData);
IMPLEMENTATION(FontSimilarityFilterData);
IMPLEMENTATION(FontRecentlyAddedData);

class FontCalculatedFilterCache final : public CKvUnknown<IFontCalculatedFilterCache> {
 public:
  using CKvUnknown::CKvUnknown;

  bool GetValue1(const std::string& key, std::uint32_t& value) const override {
    // A miss overwrites the output too, with kNoValue, so a caller cannot keep a default in it. A
    // stored kNoValue also reads back as a miss.
    value = Find(key).first;
    return value != kNoValue;
  }

  bool GetValue2(const std::string& key, std::uint32_t& value) const override {
    value = Find(key).second;
    return value != kNoValue;
  }

  // Creates the entry if needed and leaves its other half at kNoValue: after SetValue1 on a new
  // key, GetValue2 for that key still answers false.
  void SetValue1(const std::string& key, std::uint32_t value) override { entries_[key].first = value; }
  void SetValue2(const std::string& key, std::uint32_t value) override { entries_[key].second = value; }
  void SetState(std::uint16_t state) override { state_ = state; }
  bool IsState1() const override { return state_ == 1; }

 private:
  struct Values {
    std::uint32_t first = kNoValue;
    std::uint32_t second = kNoValue;
  };

  Values Find(const std::string& key) const {
    const auto found = entries_.find(key);
    return found == entries_.end() ? Values() : found->second;
  }

  std::map<std::string, Values> entries_;
  std::uint16_t state_ = 0;
};
IMPLEMENTATION(FontCalculatedFilterCache);

}  // namespace

// Answers a copy, so editing it changes nothing until it goes back through
// RunSetActiveFilterListCommand. Missing preferences look the same as no active filter.
FilterIDs GetActiveFilterList() {
  const Ref list = QuerySessionPreferences<IActiveFontFilterListData>();
  return list ? list->GetFilterIDs() : FilterIDs();
}

void RunSetActiveFilterListCommand(const IFontFilterManager& menu, FilterIDs ids) {
  const FontPopupChange change(menu);
  const Ref command = CmdUtils::CreateCommand(kSetActiveFontFilterListCmdBoss);
  const Ref data = Query<IActiveFontFilterListData>(command);
  if (!data) return;
  command->SetUndoability(ICommand::Undoability::kNoOwnStep);
  // Replaces the whole list and does not merge. Only the command's own copy is filled here; Do
  // carries it to the preferences. Rebuilding the shown rows is left to ApplyFilters.
  data->SetFilterIDs(std::move(ids));
  CmdUtils::ProcessCommand(command);
}
