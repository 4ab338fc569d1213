/*
 * Gives observers one view of text attributes, whether they come from the selection or from a
 * stored attribute list. A target collects changes as pending character, paragraph and removed
 * attributes, answers reads with those first, and commits them in ApplyToTarget. A server creates
 * a fresh target for each read, write or notification and passes it to observers by pointer. After
 * a write it always notifies, so widgets show what the text really has.
 */
#include "folvane/textpanel/text_target.h"

#include <algorithm>

#include "folvane/object/implementations.h"
#include "folvane/text/selection.h"

// Pending values hide the real ones: once a size is applied to text with two sizes, one value is
// returned. A pending removal yields an empty span. The span points into the target's own data, so
// don't keep it across a change to the target.
std::span<const Attribute> ITextTargetAttributes::GetAttributes(ClassID id) const {
  for (const AttributeBossList* applied : {&character_, &paragraph_}) {
    if (const Attribute* attribute = applied->QueryByClassID(id)) return {attribute, 1};
  }
  return std::ranges::count(removed_, id) > 0 ? std::span<const Attribute>() : ReadAttributes(id);
}

bool ITextTargetAttributes::ApplyAttribute(const Attribute& attribute, Strand strand) {
  if (IsDummyTarget()) return false;
  // The last call wins: applying cancels a pending removal, just as RemoveAttribute drops pending
  // values of the class.
  std::erase(removed_, attribute.GetClass());
  (strand == Strand::kCharacter ? character_ : paragraph_).ApplyAttribute(attribute);
  return true;
}

bool ITextTargetAttributes::RemoveAttribute(ClassID id) {
  if (IsDummyTarget()) return false;
  character_.ClearOverride(id);
  paragraph_.ClearOverride(id);
  removed_.push_back(id);
  return true;
}

std::span<const Attribute> TextAttributesTarget::ReadAttributes(ClassID id) const {
  const Attribute* attribute = attributes_.QueryByClassID(id);
  return {attribute, attribute ? 1U : 0U};
}

bool TextAttributesTarget::ApplyToTarget() {
  for (const ClassID id : std::exchange(removed_, {})) attributes_.ClearOverride(id);
  // Paragraph values go in before character values, so a class pending in both ends with the
  // character value. The exchanges empty the pending lists, and a second call has nothing left to
  // apply.
  attributes_.ApplyAttributes(std::exchange(paragraph_, {}));
  attributes_.ApplyAttributes(std::exchange(character_, {}));
  // Without a real difference nothing is stored or broadcast.
  if (attributes_ == data_->Get()) return false;
  data_->Set(attributes_);
  Broadcast(data_, kTargetToWidgetMsg, IAttributeListData::kIID);
  return true;
}

void CTextTargetServer::Read(IObserver& observer) {
  const auto target = CreateTarget();
  observer.Update({kTargetToWidgetMsg, kTextTargetProtocol, Query<ISubject>(this).Get(), target.get()});
}

void CTextTargetServer::Write(IObserver& observer) {
  const auto send = [&] {
    observer.Update({kWidgetToTargetMsg, kTextTargetProtocol, Query<ISubject>(this).Get(), writing_});
  };
  // A write started while another is being sent fills the same target. Only the outer call applies
  // it, so the changes are committed together.
  if (writing_) return send();
  {
    const auto target = CreateTarget();
    // The block ends before the notification, which therefore reads from a new target and not from
    // the one just applied.
    const auto writing = ScopedValue(writing_, target.get());
    send();
    target->ApplyToTarget();
  }
  // Also when nothing changed: the widget may show what was refused.
  Notify(kTargetToWidgetMsg, *CreateTarget());
}

void CTextTargetServer::Notify(ClassID change, ITextTargetAttributes& target, KvIID protocol) {
  Broadcast(this, change, protocol, &target);
}

namespace {

const StringTable kStrings{{"Change Text Attributes", "", "テキスト属性の変更"}};

class SelectionTarget final : public ITextTargetAttributes {
 public:
  bool IsDummyTarget() const override { return !suite_->CanApplyAttributes(); }
  bool IsSelection() const override { return true; }

  bool ApplyToTarget() override {
    // Lives until the return and so spans the removals and both strands.
    const CmdUtils::SequenceContext sequence("Change Text Attributes"_key);
    bool applied = false;
    for (const ClassID id : std::exchange(removed_, {})) applied |= suite_->ClearAttribute(id);
    if (!paragraph_.IsEmpty()) applied |= suite_->ApplyAttributes(std::exchange(paragraph_, {}), Strand::kParagraph);
    if (!character_.IsEmpty()) applied |= suite_->ApplyAttributes(std::exchange(character_, {}));
    return applied;
  }

 private:
  std::span<const Attribute> ReadAttributes(ClassID id) const override { return suite_->GetAttrValues(id); }

  // Fetched when the target is built, so a target belongs to the selection of that moment and
  // should be short-lived.
  const Ref<ITextAttributeSuite> suite_ = QuerySelection<ITextAttributeSuite>();
};

class SelectionTargetServer final : public CTextTargetServer {
 public:
  using CTextTargetServer::CTextTargetServer;

  std::unique_ptr<ITextTargetAttributes> CreateTarget() const override { return std::make_unique<SelectionTarget>(); }

  void AutoAttach() override {
    Observe(QuerySelection<ITextSelection>(), ITextSelection::kIID);
    Query<IControlView>(this)->Enable(!SelectionTarget().IsDummyTarget());
  }

  void Update(const Notification& notification) override {
    if (IsMuted()) return;
    SelectionTarget target;
    Query<IControlView>(this)->Enable(!target.IsDummyTarget());
    // A scaled frame is announced under its own protocol; observers attached for
    // kTextTargetProtocol don't reread their attributes for it.
    Notify(kTargetToWidgetMsg, target,
           notification.change == kFrameScaledMsg ? kTextFrameProtocol : kTextTargetProtocol);
  }
};
HOST_IMPLEMENTATION(SelectionTargetServer);

class AttributeListTargetServer final : public CTextTargetServer {
 public:
  using CTextTargetServer::CTextTargetServer;

  std::unique_ptr<ITextTargetAttributes> CreateTarget() const override {
    return std::make_unique<TextAttributesTarget>(Query<IAttributeListData>(this));
  }
  void AutoAttach() override { Observe(this, IAttributeListData::kIID); }

  void Update(const Notification&) override {
    if (!IsMuted()) Notify(kTargetToWidgetMsg, *CreateTarget());
  }
};
HOST_IMPLEMENTATION(AttributeListTargetServer);

using AttributeListData = CValueData<IAttributeListData>;
HOST_IMPLEMENTATION(AttributeListData);

}  // namespace

// Pairs every family with every style, which is exact because at least one list has no more than
// one entry by then: two families and one style give two fonts. If either is empty, so is the
// result.
std::vector<FontReference> FontsOf(const ITextTargetAttributes& target) {
  const auto families = target.GetAttributes(attr::kFontFamily);
  const auto styles = target.GetAttributes(attr::kFontStyle);
  // Only then must the runs be walked to learn which style goes with which family.
  if (families.size() > 1 && styles.size() > 1) return QuerySelection<ITextAttributeSuite>()->GetFonts();

  std::vector<FontReference> fonts;
  for (const Attribute& family : families) {
    for (const Attribute& style : styles) fonts.push_back({family.As<UID>(), style.As<KvString>()});
  }
  return fonts;
}
