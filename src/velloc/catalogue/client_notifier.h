#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "catalogue/font_family.h"
#include "runtime/callback_registry.h"
#include "velloc/font_set.h"
#include "velloc/init_params.h"

namespace vl {

/// One callback per caller that waits for a font. An empty one stands for the registered font callbacks.
using RequestCallbacks = std::vector<VLFontCallback>;
inline const RequestCallbacks kEveryClient(1);

/// Tells the clients of changes to the model, on the calling thread. While the library is paused, set and family
/// notifications are lost and font notifications wait. Any thread; hold no lock but the cache's.
class ClientNotifier {
 public:
  /// All four callbacks, the status callback included.
  void Register(const std::string& clientId, const InitParams& params);
  void Remove(const std::string& clientId);
  void RemoveAll();

  void SendFontSetUpdateCallBack(const VLFontSet& set);
  /// A null family or font is sent as an empty handle.
  void SendFontFamilyUpdateCallBack(const FontFamilyPtr& family, const VLError& error);
  /// To `requester` alone, or to every client when that is empty.
  void SendFontStyleUpdateCallBack(const VLFontCallback& requester, const FontPtr& font, const VLError& error,
                                   VLFontDictStatus status);
  void SendFontRequestCallBacks(const RequestCallbacks& callbacks, const FontPtr& font, const VLError& error,
                                VLFontDictStatus status);

  /// Delivers what waited, until the library is paused again.
  void HandleSilentlyDeferredFontCallbacks();
  void DiscardDeferredFontCallbacks();

 private:
  /// The error and the status are those of the font's first notification.
  struct Deferred {
    RequestCallbacks callbacks;
    VLError error;
    VLFontDictStatus status;
  };
  using DeferredFonts = std::map<FontPtr, Deferred>;

  bool DeferIfPaused(const VLFontCallback& requester, const FontPtr& font, const VLError& error,
                     VLFontDictStatus status);
  DeferredFonts::node_type TakeDeferred();

  CallbackRegistry<VLFontSetCallback> mFontSetCallbacks;
  CallbackRegistry<VLFontFamilyCallback> mFamilyCallbacks;
  CallbackRegistry<VLFontCallback> mFontCallbacks;

  std::mutex mDeferredMutex;
  DeferredFonts mDeferred;
};

}  // namespace vl
