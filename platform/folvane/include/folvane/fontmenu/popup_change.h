#pragma once

#include "folvane/widgets/control_view.h"

/// A second base of the view of a searchable font menu: it is told before and after anything in its popup changes a
/// preference. The pairs nest.
class FontPopupHost {
 public:
  virtual void PrepareFontPopupChange() = 0;
  virtual void FinishFontPopupChange() = 0;

 protected:
  ~FontPopupHost() = default;
};

/// Makes one such pair of calls around its scope. `menu` is any interface of the font menu's boss.
class [[nodiscard]] FontPopupChange {
 public:
  explicit FontPopupChange(AnyInterface menu) : view_(Query<IControlView>(menu)) {
    if (auto* host = dynamic_cast<FontPopupHost*>(view_.Get())) host->PrepareFontPopupChange();
  }
  ~FontPopupChange() {
    if (auto* host = dynamic_cast<FontPopupHost*>(view_.Get())) host->FinishFontPopupChange();
  }
  FontPopupChange(const FontPopupChange&) = delete;
  FontPopupChange& operator=(const FontPopupChange&) = delete;

 private:
  const Ref<IControlView> view_;
};
