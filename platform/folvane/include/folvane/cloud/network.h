#pragma once

#include "folvane/object/session.h"

/// Whether the machine has a network. On the session.
class IOnlineStatus : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x3E1B};

  virtual bool IsOnline() const = 0;

  /// For the application, which hears it from the system.
  virtual void SetOnline(bool online) = 0;
};

/// False without a session.
inline bool IsOnline() {
  const Ref status = QuerySession<IOnlineStatus>();
  return status && status->IsOnline();
}

/// The application's side of the cloud fonts. A utility.
class ICloudFontUtils : public IKvUnknown {
 public:
  static constexpr KvIID kIID{0x3E09};

  /// Starts the cloud-font client if it has not started, gives it a new token if it has failed, and asks again for
  /// the fonts that the text lacks. A client that is loading or ready is left alone.
  virtual void Reconnect() = 0;
};
