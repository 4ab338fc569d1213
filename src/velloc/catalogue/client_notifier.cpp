#include "catalogue/client_notifier.h"

#include "runtime/library_status.h"
#include "runtime/log.h"

namespace vl {
namespace {

constexpr std::string_view kLogComponent = "VLFontManager";

}  // namespace

void ClientNotifier::Register(const std::string& clientId, const InitParams& params) {
  StatusCallbacks().Register(clientId, params.statusCallback);
  mFontCallbacks.Register(clientId, params.fontCallback);
  mFamilyCallbacks.Register(clientId, params.familyCallback);
  mFontSetCallbacks.Register(clientId, params.fontSetCallback);
}

void ClientNotifier::Remove(const std::string& clientId) {
  StatusCallbacks().Remove(clientId);
  mFontCallbacks.Remove(clientId);
  mFamilyCallbacks.Remove(clientId);
  mFontSetCallbacks.Remove(clientId);
}

void ClientNotifier::RemoveAll() {
  StatusCallbacks().Clear();
  mFontCallbacks.Clear();
  mFamilyCallbacks.Clear();
  mFontSetCallbacks.Clear();
}

void ClientNotifier::SendFontSetUpdateCallBack(const VLFontSet& set) {
  if (IsPaused()) return;
  VL_LOG(VL_TRACE, "FontManager::SendFontSetUpdateCallBack with size ", set.GetNumFontFamilies());
  mFontSetCallbacks.Invoke(set);
}

void ClientNotifier::SendFontFamilyUpdateCallBack(const FontFamilyPtr& family, const VLError& error) {
  if (IsPaused()) return;
  const VLFontFamily handle(family);
  VL_LOG(VL_TRACE, "FontManager::SendFontFamilyUpdateCallBack for family : ", handle.GetFamilyName());
  mFamilyCallbacks.Invoke(family ? family->GetFamilyIndex() : 0, handle, error);
}

void ClientNotifier::SendFontStyleUpdateCallBack(const VLFontCallback& requester, const FontPtr& font,
                                                 const VLError& error, VLFontDictStatus status) {
  if (font) font->ResetRetryCount();
  const VLFont handle(font);
  if (DeferIfPaused(requester, font, error, status)) {
    VL_LOG(VL_INFO, "SendFontStyleUpdateCallBack: font ", handle.GetPostScriptName(),
           " will be notified later as VLStatus is paused");
    return;
  }
  VL_LOG(VL_INFO, "SendFontStyleUpdateCallBack: font ", handle.GetPostScriptName(), " with NbID ", handle.GetNbID(),
         " has been notified");
  const int index = font ? font->GetFontIndex() : Font::kInNoFamily;
  if (requester) {
    requester(nullptr, index, handle, error, status);
  } else {
    mFontCallbacks.Invoke(index, handle, error, status);
  }
}

void ClientNotifier::SendFontRequestCallBacks(const RequestCallbacks& callbacks, const FontPtr& font,
                                              const VLError& error, VLFontDictStatus status) {
  VL_LOG(VL_TRACE, "callback size is  ", callbacks.size(), " for font ", VLFont(font).GetNbID());
  for (const VLFontCallback& callback : callbacks) SendFontStyleUpdateCallBack(callback, font, error, status);
}

// The status is read under the lock: a resume that comes later then finds the entry.
bool ClientNotifier::DeferIfPaused(const VLFontCallback& requester, const FontPtr& font, const VLError& error,
                                   VLFontDictStatus status) {
  const std::scoped_lock lock(mDeferredMutex);
  if (!IsPaused()) return false;
  mDeferred.try_emplace(font, Deferred{{}, error, status}).first->second.callbacks.push_back(requester);
  return true;
}

auto ClientNotifier::TakeDeferred() -> DeferredFonts::node_type {
  const std::scoped_lock lock(mDeferredMutex);
  return mDeferred.empty() || IsPaused() ? DeferredFonts::node_type() : mDeferred.extract(mDeferred.begin());
}

void ClientNotifier::HandleSilentlyDeferredFontCallbacks() {
  while (const auto entry = TakeDeferred()) {
    const auto& [callbacks, error, status] = entry.mapped();
    SendFontRequestCallBacks(callbacks, entry.key(), error, status);
  }
}

void ClientNotifier::DiscardDeferredFontCallbacks() {
  DeferredFonts discarded;
  const std::scoped_lock lock(mDeferredMutex);
  discarded.swap(mDeferred);
}

}  // namespace vl
