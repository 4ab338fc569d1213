#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "catalogue/download_request.h"

namespace vl {

class CacheManager;
class FontManager;

/// What the clients hear of a font whose bytes the engine cannot read.
VLError CreationFailure(const std::string& fontName);

/// Turns a font's bytes, from the service or from the disk cache, into an engine font in the cache, and tells those who
/// wait for it. Any thread; hold no lock.
class FontLoader {
 public:
  explicit FontLoader(FontManager& manager) : mManager(manager) {}

  /// The end of every download; `bytes` is empty when it brought nothing. A font that the engine refuses is asked for
  /// once more and then given up. While the library is paused the file is only stored.
  void ReceivedFontFile(const DownloadRequest& request, std::string bytes);

  /// True when the font is ready now and the callbacks have been told so. A file that is of no use is deleted.
  bool GetFontFromDisk(const FontPtr& font, const RequestCallbacks& callbacks, bool requested);

  /// Lets go of the font's download lock and stops counting its download.
  void EndDownload(Font& font) const;

  void SendFontAdded(const FontPtr& font, const RequestCallbacks& callbacks) const;
  /// Tells those who asked for the font that a refresh dropped their request, so that they can ask again. A display
  /// font that the library fetched ahead has nobody waiting: the next catalogue asks for it again. While cancellations
  /// are held the answer waits for `ReleaseCancellations`, so that asking again from the callback finds the event
  /// loop taking work; after termination nobody is answered.
  void SendCancelled(const DownloadRequest& request);

  /// From here until `ReleaseCancellations`, answers of `SendCancelled` wait. Called before a restart empties the loop.
  void HoldCancellations();
  /// Sends the answers that waited, with no lock held. Called once the loop takes work again.
  void ReleaseCancellations();

  /// Makes the fonts ready that arrived during a pause, until the library is paused again.
  void HandleSilentlyInsertedFonts();
  void DiscardSilentlyInsertedFonts();

 private:
  using SilentFonts = std::map<FontPtr, DownloadRequest>;
  using Bytes = std::shared_ptr<const std::string>;

  void FetchNextDisplayFont(const CacheManager& cache) const;
  void Store(const DownloadRequest& request, const Bytes& bytes, CacheManager& cache);
  void StoreSilently(const DownloadRequest& request, const Bytes& bytes, CacheManager& cache);
  void RetryOrGiveUp(const DownloadRequest& request);
  void GiveUp(const FontPtr& font, const RequestCallbacks& callbacks) const;
  bool StopsForLackOfRoom(const Font& font, bool requested, std::size_t size, const CacheManager& cache,
                          std::string_view caller) const;
  /// False, and nothing is kept, when the library is no longer paused.
  bool AddFontInsertedSilently(const DownloadRequest& request);
  SilentFonts::node_type TakeSilentFont();
  /// What the resume does for one font that was stored while paused.
  void CompleteSilentFont(const FontPtr& font, const RequestCallbacks& callbacks, bool requested);

  FontManager& mManager;
  std::mutex mSilentMutex;
  SilentFonts mSilentFonts;

  std::mutex mCancelledMutex;
  bool mHoldingCancellations = false;
  std::vector<DownloadRequest> mCancelled;
};

}  // namespace vl
