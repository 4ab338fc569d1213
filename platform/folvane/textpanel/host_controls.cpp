/*
 * Binds the ruby text, the kenten character and the auto leading factor to their widgets. The two
 * text observers share the reading side and differ in what they write; the leading observer only
 * supplies a binding record.
 */
#include "folvane/object/implementations.h"
#include "folvane/textpanel/dialogs.h"
#include "folvane/textpanel/observers.h"

// The observers of the few text controls that belong to the host.

namespace {

/// For an edit box. Mixed texts leave it blank.
class TAStringObserver : public TextTargetObserver {
 public:
  TAStringObserver(IKvUnknown* boss, AttributeKey<KvString> key)
      : TextTargetObserver(boss, {.attribute = key, .widgetData = ITextControlData::kIID}), key_(key) {}

 protected:
  KvString GetWidgetData() const { return Query<ITextControlData>(this)->GetString().StripWhiteSpace(); }

 private:
  bool TargetToWidget(const ITextTargetAttributes& target) override {
    Query<ITextControlData>(this)->SetString(target.GetOnly(key_).value_or(KvString()));
    return true;
  }

  const AttributeKey<KvString> key_;
};

class RubyTextObserver final : public TAStringObserver {
 public:
  explicit RubyTextObserver(IKvUnknown* boss) : TAStringObserver(boss, attr::kRubyString) {}

 private:
  bool WidgetToTarget(ITextTargetAttributes& target) override {
    const KvString text = GetWidgetData();
    // An empty box switches ruby off and stores the empty string. If the target refuses the flag,
    // the text isn't applied either.
    return target.ApplyAttribute({attr::kRuby, !text.IsEmpty()}) && target.ApplyAttribute({attr::kRubyString, text});
  }
};
HOST_IMPLEMENTATION(RubyTextObserver);

class KentenCharacterObserver final : public TAStringObserver {
 public:
  explicit KentenCharacterObserver(IKvUnknown* boss) : TAStringObserver(boss, attr::kKentenCharacter) {}

 private:
  bool WidgetToTarget(ITextTargetAttributes& target) override {
    // Going through UTF-32 makes the cut fall between code points: a character of three UTF-8
    // bytes stays whole. An empty box applies nothing.
    const std::u32string text = ToUtf32(GetWidgetData().Utf8());
    return !text.empty() && target.ApplyAttribute({attr::kKentenCharacter, ToUtf8(text.substr(0, 1))});
  }
};
HOST_IMPLEMENTATION(KentenCharacterObserver);

class AutoLeadingObserver final : public TARealNumberObserver {
 public:
  explicit AutoLeadingObserver(IKvUnknown* boss) : TARealNumberObserver(boss, kBinding) {}

 private:
  // Limits apply to the stored factor, not to the percentage shown: 1.2 appears as 120, and typing
  // 501 gives 5.01, which is refused.
  static constexpr TextAttrBindingRecord kBinding{
      .attribute = attr::kAutoLeadingFactor, .min = 0, .max = 5, .factor = 100, .strand = Strand::kParagraph};
};
HOST_IMPLEMENTATION(AutoLeadingObserver);

}  // namespace
