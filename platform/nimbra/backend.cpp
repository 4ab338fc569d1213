#include "nimbra/backend.h"

#include <fmt/core.h>
#include <zlib.h>

#include <algorithm>
#include <ctime>
#include <tuple>

#include "nimbra/fingerprint.h"
#include "nimbra/json.h"
#include "os/file_lock.h"
#include "os/file_system.h"
#include "os/process.h"

namespace nimbra {
namespace {

using namespace std::chrono_literals;
using plexar::nimbra::NimbraTaskError;
using plexar::serialize::JsonValue;
using std::chrono::seconds;

constexpr std::size_t kRememberedRequests = 4096;
constexpr std::uint64_t kFavoritesPerPage = 100;
constexpr std::string_view kDownloadUrl = "nimbra:fonts";
constexpr std::string_view kCatalogUrl = "nimbra:catalog/";
constexpr std::string_view kFamiliesSchema = "1.1.0";

std::mutex currentMutex;
std::shared_ptr<Backend> current;

[[noreturn]] void Refuse(ErrorKind kind, std::string message) { throw NimbraTaskError{kind, std::move(message)}; }

std::string Gzip(std::string text) {
  constexpr int kGzipWindow = 16 + MAX_WBITS;
  z_stream stream{};
  deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindow, MAX_MEM_LEVEL, Z_DEFAULT_STRATEGY);
  std::string packed(deflateBound(&stream, text.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(text.data());
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(packed.data());
  stream.avail_out = static_cast<uInt>(packed.size());
  deflate(&stream, Z_FINISH);
  packed.resize(stream.total_out);
  deflateEnd(&stream);
  return packed;
}

std::optional<os::WallTimePoint> ParseHttpDate(const std::string& text) {
  std::tm fields{};
  return strptime(text.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &fields) ? os::FromUniversalTime(fields) : std::nullopt;
}

/// Most file systems take names of up to this many bytes.
constexpr std::size_t kLongestFileName = 255;

/// Begins the file name of a member whose own name is too long for one. No slug or id has it.
constexpr std::string_view kLongNameMark = "~";

/// A member's name, kept in its file when it is too long for a file name; a longer file is damaged.
constexpr std::uint64_t kLongestHeldName = 64 << 10;

struct MemberFile {
  std::string name;
  std::string bytes;  ///< A long name; empty for a name that is the file's own.
};

MemberFile FileOf(const std::string& member) {
  if (member.size() <= kLongestFileName) return {member, {}};
  return {fmt::format("{}{:016x}", kLongNameMark, Fingerprint(member)), member};
}

/// A set on disk is a folder of files, so that processes which share it need no lock. Each file is named after its
/// member and empty, or, for a name too long to be a file name, holds the name.
void SetMember(const std::string& folder, const std::string& name, bool member) {
  const MemberFile file = FileOf(name);
  const std::string path = folder + "/" + file.name;
  // A short name is a member by its file's name alone, as it always was; a long one by what its file holds.
  const bool isLong = !file.bytes.empty();
  const std::optional<std::string> held =
      isLong && os::Exists(path) ? os::ReadFile(path, kLongestHeldName) : std::nullopt;
  if (member == (isLong ? held == file.bytes : os::Exists(path))) return;
  if (held && *held != file.bytes) {
    Refuse(ErrorKind::kBadParameters, fmt::format("Another name is kept as {}.", file.name));
  }
  std::ignore = os::CreateDirectories(folder);  // the write below reports a folder that cannot be made
  if (const auto error = member ? os::WriteFileAtomically(path, file.bytes) : os::RemoveFile(path)) {
    Refuse(ErrorKind::kUnreachable, error.message());
  }
}

/// None when the folder cannot be listed or a long name cannot be read, which is never an empty set; a missing folder
/// is one.
std::optional<std::vector<std::string>> Members(const std::string& folder) {
  std::error_code error;
  auto names = os::ListDirectory(folder, &error);
  if (!names) {
    if (error == std::errc::no_such_file_or_directory) return std::vector<std::string>();
    fmt::print(stderr, "warning: cannot list {}: {}\n", folder, error.message());
    return std::nullopt;
  }
  for (std::string& name : *names) {
    if (!name.starts_with(kLongNameMark)) continue;
    auto held = os::ReadFile(folder + "/" + name, kLongestHeldName, &error);
    if (!held) {
      fmt::print(stderr, "warning: cannot read {}/{}: {}\n", folder, name, error.message());
      return std::nullopt;
    }
    name = std::move(*held);
  }
  std::erase(*names, "");
  std::ranges::sort(*names);
  return names;
}

/// Begins the name of the record of a change to several wishes at once, in the user's folder. It holds "+" or "-",
/// for wanted or not, and then the fonts' ids, each on a line of its own. Its writer holds the lock file of its name
/// and ".lock" while the change is under way.
constexpr std::string_view kChangePrefix = "wishes-change-";
constexpr std::string_view kLockSuffix = ".lock";
constexpr std::uint64_t kLongestChange = 1 << 20;
/// A change holds its lock for a few writes only.
constexpr std::chrono::milliseconds kLongestWaitForAChange(2000);

/// Whether `name` is a record of a change: its name is the prefix and a GUID alone. A name with a dot beside it is its
/// lock, or a record that was set aside as damaged, which is kept for whoever wants to look and never read again.
bool IsChangeRecord(std::string_view name) {
  return name.starts_with(kChangePrefix) && name.find('.') == std::string_view::npos;
}

std::string ChangeRecord(bool wanted, const std::vector<std::string>& ids) {
  std::string record = wanted ? "+\n" : "-\n";
  for (const std::string& id : ids) record.append(id).append("\n");
  return record;
}

struct ParsedChange {
  bool wanted = false;
  std::vector<std::string> ids;
};

std::optional<ParsedChange> ParseChange(std::string_view record) {
  if (!record.ends_with('\n') || (!record.starts_with("+\n") && !record.starts_with("-\n"))) return std::nullopt;
  ParsedChange change{.wanted = record.front() == '+'};
  for (std::size_t start = 2; start < record.size();) {
    const std::size_t end = record.find('\n', start);
    if (end == start) return std::nullopt;
    change.ids.emplace_back(record.substr(start, end - start));
    start = end + 1;
  }
  return change;
}

/// Whether something that is no folder of its own stands at `path`: a file, a link or a pipe.
bool IsInTheWay(const std::string& path) { return os::NameExists(path) && !os::IsDirectory(path); }

}  // namespace

std::shared_ptr<Backend> Backend::Current() {
  const std::scoped_lock lock(currentMutex);
  return current;
}

void Backend::SetCurrent(std::shared_ptr<Backend> backend) {
  const std::scoped_lock lock(currentMutex);
  current = std::move(backend);
}

void Backend::PrepareFolder() {
  const std::string users = folder_ + "/users";
  // The mark comes before the folder: a catch-up that found the new, empty folder without it, in this process or
  // another, would take every delivered font for unwanted.
  if (!os::IsFolderWithin(os::RoamingFolder(), users) && !MarkRecordsLost()) return;
  CreateFolder(users);
}

void Backend::CreateFolder(const std::string& folder) const {
  std::vector<std::string> setAside;
  const auto error = os::CreateDirectoriesWithin(os::RoamingFolder(), folder, &setAside);
  for (const std::string& aside : setAside)
    fmt::print(stderr, "warning: something stood in the way of {}; it is kept as {}\n", folder, aside);
  if (error) fmt::print(stderr, "warning: cannot create {}: {}\n", folder, error.message());
}

bool Backend::MarkRecordsLost() const {
  CreateFolder(folder_);
  const std::string mark = LostRecordsMark();
  std::error_code error;
  // A folder in its place would stand for a loss at every start, and take the fonts on the computer for each new user.
  if (const auto info = os::Inspect(mark); info && !info->isRegularFile) error = os::SetAside(mark);
  // Durable, so that a start which cannot restore them, such as one signed out, leaves them to a later one.
  if (!error) error = os::WriteFileAtomically(mark, "", os::Durability::kSurvivesPowerLoss);
  if (!error) return true;
  fmt::print(stderr, "warning: cannot note that the records in {} are lost: {}; they are left for a later start\n",
             folder_, error.message());
  return false;
}

// HTTP dates count whole seconds and file times lag behind the clock. So the very first edition is dated a little
// back, to be older than any copy of it, and every later one a little ahead, to be newer than any copy of the last.
// By the file system's own clock, not the injected one: a client asks with the time of its copy's file.
void Backend::Publish(std::vector<OfferedFont> fonts) {
  Edition edition{std::make_shared<const Catalog>(std::move(fonts)), floor<seconds>(std::chrono::system_clock::now())};
  const std::string stamp = folder_ + "/edition";
  const std::string version = edition.catalog->Version();
  if (const auto last = os::Inspect(stamp); last && os::ReadFile(stamp, version.size()) == version) {
    edition.published = floor<seconds>(last->modified);
  } else {
    edition.published += last ? 1s : -1s;
    // Without a stamp, the next start dates the edition again.
    std::ignore = os::CreateDirectories(folder_);
    std::ignore = os::WriteFileAtomically(stamp, version);
    std::ignore = os::SetModifiedTime(stamp, edition.published);
  }
  const std::scoped_lock lock(mutex_);
  edition_ = std::move(edition);
}

Backend::Edition Backend::CurrentEdition() const {
  const std::scoped_lock lock(mutex_);
  return edition_;
}

void Backend::Record(const Request& request) {
  const std::scoped_lock lock(mutex_);
  auto& requests = requests_[request.kind];
  if (requests.size() == kRememberedRequests) requests.pop_front();
  requests.push_back(request);
}

bool Backend::IsHeld(RequestKind kind) const {
  const std::scoped_lock lock(mutex_);
  return held_.contains(kind);
}

bool Backend::ScriptedAnswer::Concerns(const Request& request) const {
  return about.empty() || std::ranges::any_of(request.subjects, [&](const std::string& subject) {
           return subject.find(about) != std::string::npos;
         });
}

std::optional<std::string> Backend::Admit(const Request& request) {
  const std::scoped_lock lock(mutex_);
  if (request.kind != RequestKind::kInitialize) {
    if (!online_) Refuse(ErrorKind::kOffline, "The network is not available.");
    if (request.accessToken.empty()) Refuse(ErrorKind::kInvalidToken, "Nobody is signed in.");
  }
  auto& script = script_[request.kind];
  const auto next =
      std::ranges::find_if(script, [&](const ScriptedAnswer& answer) { return answer.Concerns(request); });
  if (next == script.end()) return std::nullopt;
  ScriptedAnswer answer = std::move(*next);
  script.erase(next);
  if (answer.error.kind != ErrorKind::kNone) Refuse(answer.error.kind, answer.error.message);
  return std::move(answer.text);
}

plexar::nimbra::NimbraCDNResult Backend::CdnDetails(const std::string& schemaVersion, const std::string& locale) {
  const std::scoped_lock lock(mutex_);
  const auto expiry = floor<seconds>(os::WallTime()) + tokenLifetime_;
  const std::string token = fmt::format("exp={}~{}", expiry.time_since_epoch().count(), os::NewGuid());
  tokenExpiries_.emplace(token, expiry);
  return {.downloadUrl = std::string(kDownloadUrl),
          .catalogUrl = fmt::format("{}{}/{}", kCatalogUrl, schemaVersion, locale),
          .token = token,
          .entitlement = entitlement_};
}

void Backend::GrantSubscription() {
  const std::scoped_lock lock(mutex_);
  entitlement_ = "full";
}

void Backend::CheckServiceToken(const std::string& token) const {
  const std::scoped_lock lock(mutex_);
  const auto issued = tokenExpiries_.find(token);
  if (issued == tokenExpiries_.end() || issued->second <= os::WallTime()) {
    Refuse(ErrorKind::kInvalidToken, "The service token is not valid.");
  }
}

std::string Backend::CatalogText(const std::string& token, const std::string& modifiedSince,
                                 const std::string& url) const {
  CheckServiceToken(token);
  if (!url.starts_with(kCatalogUrl)) Refuse(ErrorKind::kBadParameters, "No catalogue has this address.");
  const Edition edition = CurrentEdition();
  if (ParseHttpDate(modifiedSince) >= edition.published) return {};

  const bool wantsFamilies = url.substr(kCatalogUrl.size()).starts_with(kFamiliesSchema);
  std::string text = wantsFamilies ? edition.catalog->FamiliesJson() : edition.catalog->AllFontsJson();
  return gzip_ ? Gzip(std::move(text)) : text;
}

std::string Backend::FontBytes(const std::string& token, const std::string& fontId, const std::string& url) const {
  CheckServiceToken(token);
  if (url != kDownloadUrl) Refuse(ErrorKind::kBadParameters, "No fonts have this address.");
  const auto catalog = CurrentEdition().catalog;
  const OfferedFont* font = catalog->FindById(fontId);
  auto bytes = font ? os::ReadFile(font->file, kLargestFontFile) : std::nullopt;
  if (!bytes) Refuse(ErrorKind::kNotFound, "There is no such font.");
  return std::move(*bytes);
}

std::string Backend::UserFolder(const std::string& userID) const {
  return fmt::format("{}/users/{:x}", folder_, Fingerprint(userID));
}

bool Backend::SetAsideLostRecords(const std::string& userID) const {
  const std::string user = UserFolder(userID);
  const std::string wishes = user + "/wishes";
  const std::string& inTheWay = IsInTheWay(user) ? user : wishes;
  if (!IsInTheWay(inTheWay)) return false;
  // The mark comes first: without it, the records set aside would read as no wishes at all.
  if (!MarkRecordsLost()) return true;
  if (const auto error = os::SetAsideObstacle(inTheWay))
    fmt::print(stderr, "warning: cannot set {} aside: {}\n", inTheWay, error.message());
  return true;
}

std::vector<plexar::nimbra::NimbraTaskResult> Backend::Sync(const Request& request, bool wanted) {
  const auto catalog = CurrentEdition().catalog;
  const std::scoped_lock lock(syncMutex_);
  // A record made now, beside no others, would pass for all of the user's wishes at the next start.
  if (SetAsideLostRecords(request.userID))
    Refuse(ErrorKind::kUnreachable, "The records of the wishes were lost and are restored at the next start.");
  // An older change that a kill cut short comes before this one, which is the user's last word.
  CompleteChanges(request.userID, Completion::kBeforeAChange);
  std::vector<plexar::nimbra::NimbraTaskResult> results;
  std::vector<const OfferedFont*> fonts;
  for (const std::string& id : request.subjects) {
    auto& result = results.emplace_back();
    if (const OfferedFont* font = catalog->FindById(id); font && id.find('/') == std::string::npos) {
      fonts.push_back(font);
    } else {
      result.error = MakeError(ErrorKind::kNotFound, "There is no such font.");
    }
  }
  const std::string wishes = UserFolder(request.userID) + "/wishes";
  const std::optional<WishesChange> change = BeginChange(request.userID, wanted, fonts);
  for (const OfferedFont* font : fonts) {
    SetMember(wishes, font->id, wanted);
    if (syncListener_) syncListener_(request.userID, *font, wanted);
  }
  EndChange(change);
  return results;
}

std::optional<Backend::WishesChange> Backend::BeginChange(const std::string& userID, bool wanted,
                                                          const std::vector<const OfferedFont*>& fonts) {
  if (fonts.size() < 2) return std::nullopt;
  const std::string user = UserFolder(userID);
  WishesChange change{.record = fmt::format("{}/{}{}", user, kChangePrefix, os::NewGuid())};
  std::vector<std::string> ids;
  for (const OfferedFont* font : fonts) ids.push_back(font->id);
  std::ignore = os::CreateDirectories(user);  // the lock reports a folder that cannot be made
  change.lock = std::make_unique<os::FileLock>(change.record + std::string(kLockSuffix));
  if (!change.lock->TryLock()) Refuse(ErrorKind::kUnreachable, change.lock->Error().message());
  // Durable, so that the next start after a power cut completes the change as well.
  if (const auto error =
          os::WriteFileAtomically(change.record, ChangeRecord(wanted, ids), os::Durability::kSurvivesPowerLoss))
    Refuse(ErrorKind::kUnreachable, error.message());
  return change;
}

void Backend::EndChange(const std::optional<WishesChange>& change) {
  if (change) std::ignore = os::RemoveFile(change->record);  // a record left is completed again, to no harm
}

void Backend::CompleteChanges(const std::string& userID, Completion when) {
  const std::string user = UserFolder(userID);
  const auto catalog = CurrentEdition().catalog;
  const auto names = os::ListDirectory(user);
  if (!names) return;
  for (const std::string& name : *names) {
    if (!IsChangeRecord(name)) continue;
    const std::string record = user + "/" + name;
    os::FileLock lock(record + std::string(kLockSuffix));
    // At a start its writer is still at work. Before a change, the holder may be another start completing it, which
    // must end first, or the older change could land over this one.
    if (!(when == Completion::kAtStart ? lock.TryLock() : lock.Lock(kLongestWaitForAChange))) continue;
    std::error_code error;
    const auto bytes = os::ReadFile(record, kLongestChange, &error);
    if (!bytes) {
      if (error != std::errc::no_such_file_or_directory)
        fmt::print(stderr, "warning: cannot read {}: {}\n", record, error.message());
      continue;
    }
    const std::optional<ParsedChange> change = ParseChange(*bytes);
    if (!change) {
      fmt::print(stderr, "warning: {} is damaged; it is set aside\n", record);
      std::ignore = os::SetAside(record);
      continue;
    }
    try {
      for (const std::string& id : change->ids) {
        SetMember(user + "/wishes", id, change->wanted);
        const OfferedFont* font = catalog->FindById(id);
        // At a start, the catch-up that follows brings the fonts in line.
        if (font && when == Completion::kBeforeAChange && syncListener_) syncListener_(userID, *font, change->wanted);
      }
      std::ignore = os::RemoveFile(record);
    } catch (const NimbraTaskError& failure) {
      fmt::print(stderr, "warning: cannot complete {}: {}\n", record, failure.message);
    }
  }
}

std::optional<std::vector<OfferedFont>> Backend::SyncWishes(const std::string& userID) const {
  const auto catalog = CurrentEdition().catalog;
  const auto ids = Members(UserFolder(userID) + "/wishes");
  if (!ids) return std::nullopt;
  std::vector<OfferedFont> fonts;
  for (const std::string& id : *ids) {
    if (const OfferedFont* font = catalog->FindById(id)) fonts.push_back(*font);
  }
  return fonts;
}

bool Backend::RestoreSyncWishes(const std::string& userID, const std::function<bool(const OfferedFont&)>& isDelivered) {
  if (!os::IsDirectory(folder_ + "/users")) return false;
  {
    const std::scoped_lock lock(syncMutex_);
    SetAsideLostRecords(userID);
    CompleteChanges(userID, Completion::kAtStart);
  }
  // Only the file that the service writes is the mark.
  if (const auto mark = os::Inspect(LostRecordsMark()); !mark || !mark->isRegularFile) return true;
  const std::string wishes = UserFolder(userID) + "/wishes";
  const auto catalog = CurrentEdition().catalog;
  const std::scoped_lock lock(syncMutex_);
  try {
    if (!os::IsDirectory(wishes)) {
      // Made whole beside its place, so that another process never reads a part of it for all the wishes.
      const std::string staged = wishes + "." + os::NewGuid();
      for (const OfferedFont& font : catalog->Fonts()) {
        if (isDelivered(font)) SetMember(staged, font.id, true);
      }
      // The folder alone is a record: of no wishes, when nothing was delivered.
      if (const auto error = os::CreateDirectories(staged)) Refuse(ErrorKind::kUnreachable, error.message());
      // Where another process has restored or wished meanwhile, its record stands.
      if (os::Rename(staged, wishes)) std::ignore = os::RemoveTree(staged);
    }
    // The fonts on the computer are this user's now, so they tell nothing of another user.
    std::ignore = os::RemoveFile(LostRecordsMark());
    return true;
  } catch (const NimbraTaskError& error) {
    fmt::print(stderr, "warning: cannot restore the wishes in {}: {}\n", wishes, error.message);
    return false;
  }
}

void Backend::SetFavorite(const std::string& userID, const std::string& slug, bool favorite) {
  if (!CurrentEdition().catalog->HasSlug(slug)) Refuse(ErrorKind::kNotFound, "There is no such family.");
  SetMember(UserFolder(userID) + "/favorites", slug, favorite);
}

std::vector<std::string> Backend::Favorites(const std::string& userID) const {
  auto slugs = Members(UserFolder(userID) + "/favorites");
  // An answer of none would have the client clear every star it shows.
  if (!slugs) Refuse(ErrorKind::kUnreachable, "The favorites cannot be read.");
  return std::move(*slugs);
}

std::string Backend::FavoritesPage(const std::string& userID, std::uint64_t page) const {
  const auto slugs = Favorites(userID);
  JsonValue::List families;
  for (std::size_t at = 0; at < slugs.size(); ++at) {
    if (at / kFavoritesPerPage + 1 == page) families.emplace_back(JsonValue::Map{{"slug", JsonValue(slugs[at])}});
  }
  return JsonEncode(JsonValue(families));
}

std::vector<plexar::nimbra::BulkFindFontTaskResult> Backend::Find(const std::vector<std::string>& names) const {
  const auto catalog = CurrentEdition().catalog;
  std::vector<plexar::nimbra::BulkFindFontTaskResult> results;
  for (const std::string& name : names) {
    if (const OfferedFont* font = catalog->FindByPostScriptName(name)) {
      results.push_back({font->id, name, font->familyName, font->styleName, true, font->fileSize});
    } else {
      results.push_back({.postScriptName = name});
    }
  }
  return results;
}

}  // namespace nimbra
