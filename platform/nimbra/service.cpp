/*
 * Steers one shared `Backend`, which the task manager finds through `Backend::Current()`.
 * Construction makes it current and destruction withdraws it; in between, the setters, holds and
 * scripts change the state that decides how requests are answered. Favourites, wishes and fonts
 * are passed straight on to the backend, while the sync listener has a mutex of its own.
 */
#include "nimbra/service.h"

#include "nimbra/backend.h"
#include "os/process.h"

namespace nimbra {

Service::Service(std::vector<OfferedFont> fonts) : backend_(std::make_shared<Backend>()) {
  backend_->folder_ = os::RoamingFolder() + "/Nimbra";
  backend_->PrepareFolder();
  backend_->Publish(std::move(fonts));
  // Comes last, so that the first request to find the backend also finds its folder prepared and
  // its fonts published.
  Backend::SetCurrent(backend_);
}

// Ends only the registration: a request under way holds its own shared pointer to the backend and
// can still finish.
Service::~Service() { Backend::SetCurrent(nullptr); }

void Service::SetFonts(std::vector<OfferedFont> fonts) { backend_->Publish(std::move(fonts)); }

void Service::SetOnline(bool online) {
  const std::scoped_lock lock(backend_->mutex_);
  backend_->online_ = online;
}

void Service::SetGzip(bool gzip) { backend_->gzip_ = gzip; }

void Service::SetEntitlement(std::string entitlement) {
  const std::scoped_lock lock(backend_->mutex_);
  backend_->entitlement_ = std::move(entitlement);
}

void Service::SetTokenLifetime(std::chrono::seconds lifetime) {
  const std::scoped_lock lock(backend_->mutex_);
  backend_->tokenLifetime_ = lifetime;
}

void Service::Hold(RequestKind kind) {
  const std::scoped_lock lock(backend_->mutex_);
  backend_->held_.insert(kind);
}

// Wakes nobody: the task manager's workers look again every 2 ms while requests wait.
void Service::Release(RequestKind kind) {
  const std::scoped_lock lock(backend_->mutex_);
  backend_->held_.erase(kind);
}

void Service::FailNext(RequestKind kind, ErrorKind error, int times, const std::string& message) {
  const std::scoped_lock lock(backend_->mutex_);
  auto& script = backend_->script_[kind];
  // Appends to what is already scripted for the kind: two calls with `times` 2 leave four entries,
  // in the order of the calls.
  script.insert(script.end(), times, {.error = {error, message}});
}

void Service::AnswerNextWith(RequestKind kind, const std::string& text, int times) {
  const std::scoped_lock lock(backend_->mutex_);
  auto& script = backend_->script_[kind];
  script.insert(script.end(), times, {.text = text});
}

void Service::FailNextAbout(RequestKind kind, const std::string& about, ErrorKind error, int times) {
  const std::scoped_lock lock(backend_->mutex_);
  auto& script = backend_->script_[kind];
  script.insert(script.end(), times, {.error = {error, {}}, .about = about});
}

// The result is a copy made under the lock, so requests recorded later do not change it.
std::vector<Request> Service::Requests(RequestKind kind) const {
  const std::scoped_lock lock(backend_->mutex_);
  const auto& requests = backend_->requests_[kind];
  return {requests.begin(), requests.end()};
}

std::vector<std::string> Service::Favorites(const std::string& userID) const { return backend_->Favorites(userID); }

void Service::SetFavorite(const std::string& userID, const std::string& slug, bool favorite) {
  backend_->SetFavorite(userID, slug, favorite);
}

std::optional<std::vector<OfferedFont>> Service::SyncWishes(const std::string& userID) const {
  return backend_->SyncWishes(userID);
}

bool Service::RestoreSyncWishes(const std::string& userID, const std::function<bool(const OfferedFont&)>& isDelivered) {
  return backend_->RestoreSyncWishes(userID, isDelivered);
}

void Service::SetSyncListener(SyncListener listener) {
  const std::scoped_lock lock(backend_->syncMutex_);
  backend_->syncListener_ = std::move(listener);
}

}  // namespace nimbra
