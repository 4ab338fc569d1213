/*
 * Runs the font survey in the background and answers questions about it on the session.
 * FontClassifier owns the newest survey. The starter's timer, or the first question, makes it
 * listen for font changes and measure once, and each later change measures again. The worker
 * thread only builds a survey; RunLater hands it to Accept, which swaps it in and tells the
 * listeners if somebody has asked. FontSimilarity keeps nothing itself and reads the classifier's
 * survey.
 */
#include "folvane/fontmenu/font_traits.h"

#include <thread>

#include "folvane/fontmenu/font_survey.h"
#include "folvane/fonts/font_mgr.h"
#include "folvane/object/boss_table.h"
#include "folvane/object/implementations.h"
#include "folvane/object/listener.h"
#include "folvane/object/session.h"
#include "folvane/object/timer.h"
#include "os/process.h"

namespace {

/// Late enough to leave the start of the application alone, early enough to be done before anyone filters.
constexpr std::chrono::seconds kSurveyDelay{5};
constexpr std::size_t kSimilarFontsListed = 50;

constexpr ImplementationID kFontClassifierImpl = NamedID("FontClassifier");
constexpr ImplementationID kFontSimilarityImpl = NamedID("FontSimilarity");
constexpr ImplementationID kFontSurveyStarterImpl = NamedID("FontSurveyStarter");

const BossTable kBosses{
    {.addTo = kSessionBoss,
     .with = {{IFontClassifier::kIID, kFontClassifierImpl}, {IFontSimilarity::kIID, kFontSimilarityImpl}}},
    {.id = NamedID("FontSurveyStarterBoss"),
     .serves = IStartupShutdown::kService,
     .with = {{IStartupShutdown::kIID, kFontSurveyStarterImpl}}},
};

class FontClassifier final : public CKvUnknown<IFontClassifier> {
 public:
  using CKvUnknown::CKvUnknown;

  // Asking is enough to start the first survey and to be counted in `asked_`, since this goes
  // through Survey().
  bool IsReady() override { return Survey() != nullptr; }

  std::uint32_t GetClassMask(const IFontFamily& family) override {
    const FontSurvey::Face* face = Find(*family.GetDefaultFace());
    return face ? face->classMask : 0;
  }

  FontTraits GetTraits(const IKvFont& font) override {
    const FontSurvey::Face* face = Find(font);
    return face ? face->traits : FontTraits();
  }

  /// Null until the first one is done. While the fonts are measured again, the one before serves.
  const FontSurvey* Survey() {
    asked_ = true;
    Start();
    return survey_.get();
  }

  void Start() {
    // The listener doubles as the mark that surveying has begun, so the timer and an early
    // question can both call this.
    if (fontChanges_) return;
    fontChanges_.emplace(this, IFontMgr::kIID, [this] { TakeSurvey(); });
    TakeSurvey();
  }

  // Assigning an empty jthread requests a stop and then joins, so this blocks until the worker
  // leaves. FontSurvey::Take looks at the stop token between families, which bounds the wait to
  // about one family.
  void Stop() { worker_ = {}; }

 private:
  const FontSurvey::Face* Find(const IKvFont& font) {
    const FontSurvey* survey = Survey();
    return survey ? survey->Find(font) : nullptr;
  }

  void TakeSurvey() {
    Stop();
    const auto installed = Query<IFontMgr>(this)->GetFamilies();
    // The thread gets its own copies of the list and the path, so it reads no member of this
    // object.
    worker_ = std::jthread([families = std::vector(installed.begin(), installed.end()),
                            path = os::RoamingFolder() + "/FontTraits"](const std::stop_token& stop) {
      os::SetThreadName("FontSurvey");
      auto survey = FontSurvey::Take(families, path, stop);
      if (!survey) return;
      RunLater([done = std::make_shared<const FontSurvey>(*std::move(survey))] {
        // The classifier is looked up when the call runs and not captured, so a survey that
        // arrives after it has gone is dropped.
        if (const Ref self = QuerySession<FontClassifier>()) self->Accept(done);
      });
    });
  }

  void Accept(std::shared_ptr<const FontSurvey> survey) {
    // This may free the survey before it, so a pointer from Survey() or Find() must not be kept
    // past this point.
    survey_ = std::move(survey);
    // Nobody who has not asked can be showing an old answer, and rebuilding an open list would disturb its user.
    if (std::exchange(asked_, false)) Broadcast(this, kFontTraitsChangedMsg, kIID);
  }

  std::shared_ptr<const FontSurvey> survey_;
  bool asked_ = false;
  std::optional<Listener> fontChanges_;
  std::jthread worker_;
};
HOST_IMPLEMENTATION(FontClassifier);

class FontSimilarity final : public CKvUnknown<IFontSimilarity> {
 public:
  using CKvUnknown::CKvUnknown;

  bool IsReady() override { return Query<FontClassifier>(this)->IsReady(); }

  std::vector<FontPtr> GetSimilarFonts(const KvString& fontName) override {
    const FontSurvey* survey = Query<FontClassifier>(this)->Survey();
    const FontPtr font = Query<IFontMgr>(this)->QueryFont(fontName);
    return survey && font ? survey->NearestTo(*font, kSimilarFontsListed) : std::vector<FontPtr>();
  }
};
HOST_IMPLEMENTATION(FontSimilarity);

class FontSurveyStarter final : public CKvUnknown<IStartupShutdown> {
 public:
  using CKvUnknown::CKvUnknown;

  void Startup() override {
    timer_.StartOnce(kSurveyDelay, [] { QuerySession<FontClassifier>()->Start(); });
  }

  void Shutdown() override {
    // The timer goes first, or it could start a survey after the worker has been joined.
    timer_.Stop();
    QuerySession<FontClassifier>()->Stop();
  }

 private:
  Timer timer_;
};
HOST_IMPLEMENTATION(FontSurveyStarter);

}  // namespace
