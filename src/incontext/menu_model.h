#pragma once

#include "folvane/widgets/tree_view.h"
#include "preview_item.h"

/// The rows of the OpenType menu. On its tree view.
class IOpenTypeContextMenuModel : public IKvUnknown {
 public:
  static constexpr KvIID kIID = kOpenTypeContextMenuModelIID;

  /// Appends them.
  virtual void SetItems(std::span<const OpenTypePreviewItem> items) = 0;

  /// A default item outside the list.
  virtual OpenTypePreviewItem GetItem(int index) const = 0;
  virtual int GetItemCount() const = 0;
};

/// A row with its item; without arguments, the root.
class OpenTypeContextNodeID final : public NodeIDClass {
 public:
  static constexpr std::int32_t kNodeType = 0x22806;

  OpenTypeContextNodeID() = default;
  OpenTypeContextNodeID(int row, OpenTypePreviewItem rowItem) : index(row), item(std::move(rowItem)) {}

  std::int32_t GetNodeType() const override { return kNodeType; }
  std::int32_t Compare(const NodeIDClass& other) const override {
    return index - static_cast<const OpenTypeContextNodeID&>(other).index;
  }

  bool IsRoot() const { return index < 0; }

  const int index = -1;
  const OpenTypePreviewItem item;
};
