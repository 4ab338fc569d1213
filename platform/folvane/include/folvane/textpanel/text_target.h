#pragma once

#include <memory>
#include <optional>
#include <span>

#include "folvane/object/data.h"
#include "folvane/object/observer.h"
#include "folvane/text/attributes.h"
#include "folvane/text/selection.h"
#include "folvane/widgets/control_view.h"

/// What a panel's controls show and change: the selection, or a list of attributes. It lasts for one notification.
class ITextTargetAttributes {
 public:
  virtual ~ITextTargetAttributes() = default;

  /// The distinct values of a class, in order of first appearance. What has been applied to this target counts.
  /// Valid until the next change to the target.
  std::span<const Attribute> GetAttributes(ClassID id) const;

  int CountAttributes(ClassID id) const { return static_cast<int>(GetAttributes(id).size()); }

  /// The first value, if there is any.
  template <class T>
  std::optional<T> GetFirst(AttributeKey<T> key) const {
    const auto values = GetAttributes(key);
    return values.empty() ? std::nullopt : std::optional(values.front().template As<T>());
  }

  /// The value, if there is exactly one.
  template <class T>
  std::optional<T> GetOnly(AttributeKey<T> key) const {
    return CountAttributes(key) == 1 ? GetFirst(key) : std::nullopt;
  }

  /// These collect changes; `ApplyToTarget` makes them. False when there is nothing to change.
  bool ApplyAttribute(const Attribute& attribute, Strand strand = Strand::kCharacter);
  bool RemoveAttribute(ClassID id);

  /// Makes the collected changes, as one undo step. The server calls it.
  virtual bool ApplyToTarget() = 0;

  /// Nothing is selected.
  virtual bool IsDummyTarget() const { return false; }

  virtual bool IsSelection() const = 0;

  /// An attribute may be left open, as in a style or a search.
  bool IsAcceptingUnknownValues() const { return !IsSelection(); }

 protected:
  virtual std::span<const Attribute> ReadAttributes(ClassID id) const = 0;

  AttributeBossList character_;
  AttributeBossList paragraph_;
  std::vector<ClassID> removed_;
};

/// The attributes that a style or find dialog edits. A change through a target is broadcast on the boss's subject
/// under this identifier.
using IAttributeListData = IValueData<AttributeBossList, KvIID{0x21B}>;
inline constexpr ImplementationID kAttributeListDataImpl = NamedID("AttributeListData");

class TextAttributesTarget : public ITextTargetAttributes {
 public:
  explicit TextAttributesTarget(Ref<IAttributeListData> data) : data_(std::move(data)), attributes_(data_->Get()) {}

  bool ApplyToTarget() override;
  bool IsSelection() const override { return false; }

 private:
  std::span<const Attribute> ReadAttributes(ClassID id) const override;

  Ref<IAttributeListData> data_;
  AttributeBossList attributes_;
};

// The server's notifications. Their data is the `ITextTargetAttributes`.

inline constexpr KvIID kTextTargetProtocol{0xE108};
/// In place of the above when only the frame's scale has changed.
inline constexpr KvIID kTextFrameProtocol{0xE10D};
/// Show the target. Every observer gets it.
inline constexpr ClassID kTargetToWidgetMsg{0xE1E1};
/// Write the widget to the target. Only the observer whose widget changed gets it.
inline constexpr ClassID kWidgetToTargetMsg{0xE1E0};
/// Broadcast on the server's subject under `kTargetServerIID`, without data: the stylistic-set observer is to write.
inline constexpr ClassID kWriteRequestMsg{0xE1E2};

/// Broadcast on a session's context when what it holds changes. The data is a `const KvIID*` that names what changed.
inline constexpr KvIID kActiveContextProtocol{0x122};
/// What `kActiveContextProtocol` names when another document comes to the front.
inline constexpr KvIID kFrontDocumentIID{0xE02};

/// The distinct fonts of the target.
std::vector<FontReference> FontsOf(const ITextTargetAttributes& target);

/// Stands on a panel, and hands the observers of the widgets in it their target.
class CTextTargetServer : public CObserver {
 public:
  static constexpr KvIID kIID = kTargetServerIID;
  using CObserver::CObserver;

  /// The base does nothing.
  void Update(const Notification&) override {}

  virtual std::unique_ptr<ITextTargetAttributes> CreateTarget() const = 0;

  /// Has one observer show the target.
  void Read(IObserver& observer);

  /// Has one observer write, applies the result and lets everyone read. Writes that it causes share its target.
  void Write(IObserver& observer);

 protected:
  void Notify(ClassID change, ITextTargetAttributes& target, KvIID protocol = kTextTargetProtocol);

  /// While it applies a write, after which it notifies by itself.
  bool IsMuted() const { return writing_ != nullptr; }

 private:
  ITextTargetAttributes* writing_ = nullptr;
};

/// Serves the selection. Its panel is disabled while nothing is selected.
inline constexpr ImplementationID kSelectionTargetServerImpl = NamedID("SelectionTargetServer");

/// Serves the `IAttributeListData` of its own boss.
inline constexpr ImplementationID kAttributeListTargetServerImpl = NamedID("AttributeListTargetServer");
