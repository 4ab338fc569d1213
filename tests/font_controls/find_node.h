#pragma once

#include <string>

#include "folvane/ui/node.h"

/// The first node of that name, depth first; null when there is none.
inline qynui::UI_Node* FindNode(qynui::UI_Node& node, const std::string& name) {
  if (node.UI_GetNodeID() == name) return &node;
  for (const qynui::NodePtr& child : node.UI_GetChildren()) {
    if (qynui::UI_Node* found = FindNode(*child, name)) return found;
  }
  return nullptr;
}
