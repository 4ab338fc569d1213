/*
 * Presents the font source on the same boss as a read-only string list, in which an index is the
 * source's row number.
 */
#include "folvane/fontmenu/font_source.h"
#include "folvane/object/implementations.h"
#include "folvane/widgets/control_data.h"

namespace {

class FontRowTexts final : public CKvUnknown<IStringListControlData> {
 public:
  using CKvUnknown::CKvUnknown;

  int Length() const override { return source_ ? static_cast<int>(source_->GetRowCount()) : 0; }
  KvString GetString(int index) const override { return Has(index) ? source_->GetRowText(index) : KvString(); }
  bool IsItemEnabled(int index) const override { return Has(index) && !source_->IsSeparatorRow(index); }

  // Row numbers are unsigned or absent in the source; here an absent row, or no source at all,
  // becomes kNotFound.
  int GetIndex(const KvString& text) const override {
    const auto row = source_ ? source_->FindRow(text) : std::nullopt;
    return row ? static_cast<int>(*row) : kNotFound;
  }

  // The rows are the source's alone: an edit here would part the texts from the fonts.
  void AddString(const KvString&, int) override {}
  void RemoveString(int) override {}
  void Clear() override {}
  void EnableItem(int, bool) override {}

 private:
  // Without a source Length() is 0, so this fails for every index and `source_` is not
  // dereferenced.
  bool Has(int index) const { return index >= 0 && index < Length(); }

  const IFontSource* const source_ = Query<IFontSource>(this).Get();  ///< On this object's boss.
};
HOST_IMPLEMENTATION(FontRowTexts);

}  // namespace
