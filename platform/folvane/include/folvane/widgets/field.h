#pragma once

#include <optional>

#include "folvane/widgets/control_data.h"
#include "folvane/widgets/control_view.h"
#include "folvane/widgets/resource.h"

// Combo boxes and number fields. Each is a panel around an edit box and, with a list, a drop-down. The outer boss has
// the data interfaces of both, and its subject broadcasts for both. Choosing an item commits the item's text.
// Scripts address the parts as `name`-arrow, `name`-up, `name`-down and `name`-list.
//
//   by the user or by code            text          list selection        state       broadcasts
//   a text or number is set           that text     its item, or none     normal      text
//   an item is selected               the item's    that item             normal      text, list
//   a calculated string, either way   "(14.4 pt)"   its item              calculated  text (and list, if selected)
//   the selection is cleared          stays         none                  stays       list
//   `SetControlState`(calculated)     "(14.4 pt)"   stays                 calculated  nothing
//
// The state `kDisabled` is never set: a disabled field in the normal state answers it.

inline constexpr WidgetID kFieldEditBoxWidgetID{0x60D};
inline constexpr WidgetID kFieldDropDownWidgetID = NamedID("FieldDropDown");

/// Lets a combo box choose the boss classes of its parts.
class IComboboxAttributes : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x643};

  virtual ClassID GetDropDownClass() const = 0;
  virtual ClassID GetEditBoxClass() const = 0;
};

/// The number in a field, in the units that it shows.
class ITextValue : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x639};

  enum class TextControlState {
    kNormal = 0,
    kDisabled = 1,
    kCalculated = 2,        ///< It shows the calculated value, or the name that stands for it.
    kCalculatedChosen = 3,  ///< The same, and the user has just asked for that.
  };

  virtual const NumberFormat& GetFormat() const = 0;
  virtual void SetFormat(const NumberFormat& format) = 0;

  /// None for a blank field and for text that is no number. In a calculated state, the boss's `IRealData`.
  virtual std::optional<KvReal> GetTextAsValue() const = 0;

  /// Leaves the calculated state, as setting the text does.
  virtual void SetTextFromValue(KvReal value, Notify notify = Notify::kYes) = 0;

  /// Never broadcasts.
  virtual void SetControlState(TextControlState state) = 0;
  virtual TextControlState GetControlState() const = 0;

  /// Shows the calculated value anew, after it has changed.
  virtual void ReformatText() = 0;

  /// Lengths may be given in pt, mm, cm or in, or in picas and points ("1p6").
  virtual std::optional<KvReal> ParseString(const KvString& text) const = 0;
  virtual KvString GetFormattedString(KvReal value) const = 0;

  bool IsCalculated() const { return GetControlState() >= TextControlState::kCalculated; }
};

class CMeasurementTextValue : public CKvUnknown<ITextValue> {
 public:
  using CKvUnknown::CKvUnknown;

  const NumberFormat& GetFormat() const override { return format_; }
  void SetFormat(const NumberFormat& format) override { format_ = format; }
  std::optional<KvReal> GetTextAsValue() const override;
  void SetTextFromValue(KvReal value, Notify notify = Notify::kYes) override;
  void SetControlState(TextControlState state) override;
  TextControlState GetControlState() const override;
  void ReformatText() override;
  std::optional<KvReal> ParseString(const KvString& text) const override;
  KvString GetFormattedString(KvReal value) const override;

  void ReadWrite(IKvStream& stream);

 private:
  NumberFormat format_;
  TextControlState state_ = TextControlState::kNormal;
};

/// Judges what the user commits. An illegal entry is taken back, with an alert unless the error text is empty.
class ITextDataValidation : public IKvUnknown {
 public:
  static constexpr KvIID kIID = NamedID("ITextDataValidation");

  enum class Error { kNone, kBlank, kNotANumber, kOutOfRange };

  virtual void AllowBlankEntry(bool allow) = 0;

  /// Tests the field's text and remembers the error.
  virtual bool IsEntryLegal() = 0;
  virtual KvString GetErrorString() const = 0;

  virtual KvReal GetLowerLimit() const = 0;
  virtual KvReal GetUpperLimit() const = 0;
};

/// Takes its limits from the field's format.
class CTextDataValidation : public CKvUnknown<ITextDataValidation> {
 public:
  using CKvUnknown::CKvUnknown;

  void AllowBlankEntry(bool allow) override { blankAllowed_ = allow; }
  bool IsEntryLegal() override;
  KvString GetErrorString() const override;
  KvReal GetLowerLimit() const override;
  KvReal GetUpperLimit() const override;

  void ReadWrite(IKvStream& stream);

 protected:
  Error GetLastError() const { return error_; }
  virtual bool IsValueLegal(KvReal value);
  virtual KvString GetRangeErrorString() const;

 private:
  bool blankAllowed_ = false;
  Error error_ = Error::kNone;
};

/// Lets a number combo stand for a value that is calculated. The field then shows that value in parentheses or,
/// without one, the calculated string.
class IComboBoxCalculatedValue : public IKvUnknown {
 public:
  static constexpr KvIID kIID = NamedID("IComboBoxCalculatedValue");

  /// The user chose or typed a legal calculated string.
  virtual void UserChoseItem(const KvString& text) = 0;
  virtual bool HasNoCalculatedValue() const = 0;
  virtual KvReal GetCalculatedValue() const = 0;
  virtual KvString GetCalculatedString() = 0;
  virtual bool IsLegalCalculatedString(const KvString& text) const = 0;
};

/// The list's first item is the calculated string.
class CComboBoxCalcValue : public CKvUnknown<IComboBoxCalculatedValue> {
 public:
  using CKvUnknown::CKvUnknown;

  void UserChoseItem(const KvString&) override {}
  KvString GetCalculatedString() override;
  bool IsLegalCalculatedString(const KvString& text) const override;
};

/// Stores a number field's calculated value: in its `IRealData`, with its `IBoolData` true when there is none.
/// Without one the former number stays.
void SetCalculatedValue(AnyInterface field, std::optional<KvReal> value);

/// The view of combo boxes and number fields. Where the boss has `IStringData`, that is the text by which the opening
/// list finds its current item.
class QYFieldView : public QYHostedWidgetView<qynui::UI_FieldBox> {
 public:
  using QYHostedWidgetView::QYHostedWidgetView;

  /// Creates the parts.
  void Configure(const WidgetResource& resource) override;

  /// Validates what the edit box holds, and broadcasts it.
  virtual void CommitText();

  /// The drop-down's selection has changed.
  virtual void ItemSelected(int index, Notify notify);

  /// Commits the number that many steps away, within the limits. False where the field has no numbers.
  bool Nudge(int steps);

  /// The item to highlight when the list opens.
  int FindCurrentItem() const;

 private:
  void AddNudgeButton(const KvRect& frame, int direction);
  bool EnterCalculatedState(const KvString& text, Notify notify);
};
