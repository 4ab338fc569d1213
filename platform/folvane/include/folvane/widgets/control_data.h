#pragma once

#include <vector>

#include "folvane/object/string.h"
#include "folvane/object/unknown.h"
#include "folvane/ui/controls.h"

class IKvStream;

// The values of widgets. A change is broadcast on the widget's subject, with the data interface's identifier as the
// protocol, whether the user or code made it.

enum class Notify : bool { kNo, kYes };

inline constexpr ClassID kFalseStateMsg{0x767};
inline constexpr ClassID kTrueStateMsg{0x768};
inline constexpr ClassID kMixedStateMsg = NamedID("MixedState");
inline constexpr ClassID kListSelectionChangedMsg{0x775};
inline constexpr ClassID kTextChangedMsg = NamedID("TextChanged");

/// The text of a label, button or field. A user's edit is broadcast when it is committed.
class ITextControlData : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x603};

  virtual KvString GetString() const = 0;
  virtual void SetString(const KvString& text, Notify notify = Notify::kYes) = 0;
};
inline constexpr ImplementationID kCTextControlDataImpl = NamedID("CTextControlData");

using qynui::TriState;

/// Only a real change is broadcast, and under `IBooleanControlData::kIID` as well.
class ITriStateControlData : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x62B};

  virtual TriState GetState() const = 0;
  virtual void SetState(TriState state, Notify notify = Notify::kYes) = 0;

  void Select(bool on = true, Notify notify = Notify::kYes) { SetState(on ? TriState::kOn : TriState::kOff, notify); }
  void Deselect(Notify notify = Notify::kYes) { Select(false, notify); }
  bool IsSelected() const { return GetState() == TriState::kOn; }
  bool IsUnselected() const { return GetState() == TriState::kOff; }
};
/// Works with any view; a `UI_Checkbox` shows the state by itself.
inline constexpr ImplementationID kCTriStateControlDataImpl = NamedID("CTriStateControlData");

/// The boss's tri-state data, seen as on or not.
class IBooleanControlData : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x602};

  virtual bool IsSelected() const = 0;
  virtual void Select(bool on = true, Notify notify = Notify::kYes) = 0;

  void Toggle(Notify notify = Notify::kYes) { Select(!IsSelected(), notify); }
};
inline constexpr ImplementationID kCBooleanControlDataImpl = NamedID("CBooleanControlData");

/// The items of a list. Editing them broadcasts nothing, and the selection stays on its item.
class IStringListControlData : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x637};
  static constexpr int kEnd = -2;
  static constexpr int kNotFound = -1;

  virtual int Length() const = 0;

  /// Translated. Empty for an index outside the list.
  virtual KvString GetString(int index) const = 0;
  virtual int GetIndex(const KvString& text) const = 0;

  virtual void AddString(const KvString& text, int index = kEnd) = 0;
  virtual void RemoveString(int index) = 0;
  virtual void Clear() = 0;

  /// A separator is never enabled.
  virtual bool IsItemEnabled(int index) const = 0;
  virtual void EnableItem(int index, bool enable) = 0;
};

class CStringListControlData : public CKvUnknown<IStringListControlData> {
 public:
  using CKvUnknown::CKvUnknown;

  int Length() const override { return static_cast<int>(items_.size()); }
  KvString GetString(int index) const override;
  int GetIndex(const KvString& text) const override;
  void AddString(const KvString& text, int index = kEnd) override;
  void RemoveString(int index) override;
  void Clear() override;
  bool IsItemEnabled(int index) const override;
  void EnableItem(int index, bool enable) override;

  void ReadWrite(IKvStream& stream);

 private:
  struct Item {
    KvString text;
    bool enabled = true;
  };

  bool Has(int index) const { return index >= 0 && index < Length(); }
  void MoveSelection(int from, int by);

  std::vector<Item> items_;
};
inline constexpr ImplementationID kCStringListControlDataImpl = NamedID("CStringListControlData");

/// The chosen item of a drop-down. Each choice is broadcast, also of the item that was chosen already, under this
/// identifier and under that of `IStringListControlData`.
class IDropDownListController : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x636};
  static constexpr int kNoSelection = -1;

  virtual int GetSelected() const = 0;

  /// An index outside the list selects nothing.
  virtual void Select(int index, Notify notify = Notify::kYes) = 0;

  void Deselect(Notify notify = Notify::kYes) { Select(kNoSelection, notify); }
};

class CDropDownListController : public CKvUnknown<IDropDownListController> {
 public:
  using CKvUnknown::CKvUnknown;

  int GetSelected() const override { return selected_; }
  void Select(int index, Notify notify = Notify::kYes) override;

  /// Only moves the mark: nobody is told, and a combo box keeps its text.
  void MarkSelected(int index);

 private:
  int selected_ = kNoSelection;
};
inline constexpr ImplementationID kCDropDownListControllerImpl = NamedID("CDropDownListController");

/// What a list's controller sends when an item is chosen.
void BroadcastListSelection(AnyInterface widget);
