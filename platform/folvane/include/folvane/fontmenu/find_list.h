#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "folvane/object/string.h"
#include "folvane/object/unknown.h"

/// One thing that can be found by typing part of its name.
class QuickApplyFindListNode {
 public:
  /// `otherName` is the same thing's name in another form, by which it is found too; empty when it has none.
  QuickApplyFindListNode(KvString text, std::uint32_t id, const KvString& otherName = {})
      : text_(std::move(text)),
        upper_(text_.ToUpper()),
        // Most names have one form only, and case mapping is dear even for nothing.
        otherUpper_(otherName.IsEmpty() ? KvString() : otherName.ToUpper()),
        id_(id) {}

  const KvString& GetText() const { return text_; }
  const KvString& GetUpperCaseText() const { return upper_; }
  const KvString& GetOtherUpperCaseText() const { return otherUpper_; }
  std::uint32_t GetID() const { return id_; }

 private:
  KvString text_;
  KvString upper_;  ///< Kept, because every keystroke compares every entry.
  KvString otherUpper_;
  std::uint32_t id_;
};

/// The entries of a menu and the matches of its last search.
class IKillerFindListData : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x6AF};

  using MasterList = std::vector<QuickApplyFindListNode>;
  using Matches = std::vector<const QuickApplyFindListNode*>;

  virtual MasterList& GetMasterList() = 0;

  /// Without regard to case.
  virtual void SearchAndSort(const KvString& text) = 0;

  /// The best matches first. They point into the master list, so changing that ends them.
  virtual const Matches& GetList() const = 0;
};

/// Leaves only the judging of entries to a subclass.
class GenericFindListData : public CKvUnknown<IKillerFindListData> {
 public:
  using CKvUnknown::CKvUnknown;

  MasterList& GetMasterList() final { return master_; }
  void SearchAndSort(const KvString& text) final;
  const Matches& GetList() const final { return matches_; }

 protected:
  struct Ranks {
    Matches first, second, third;
  };

  /// Sorts the entries that match `text`, which is in upper case, into the three ranks.
  virtual Ranks SearchList(const KvString& text, const MasterList& master) const = 0;

 private:
  MasterList master_;
  Matches matches_;
};
