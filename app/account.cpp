#include "app/account.h"

#include <fmt/core.h>
#include <zlib.h>

#include <algorithm>

#include "os/file_lock.h"
#include "os/file_system.h"
#include "os/process.h"

namespace {

/// A sound file has 83 bytes, so anything much longer is damaged and need not be read.
constexpr std::uint64_t kMaxAccountBytes = 4096;

/// What the cloud client and the sync service keep of their user, and what the service keeps of all its users.
/// Only a signed-in start makes them, so they show that the folder has had a user.
constexpr std::string_view kEarlierUserData[] = {"/Orvik", "/Nimbra/users"};

/// "3f2a8c1e-9b4d-4e7a-8c55-0d1f6b2a9e34": what `os::NewGuid` makes.
bool IsGuid(std::string_view text) {
  constexpr std::string_view kShape = "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx";
  return text.size() == kShape.size() && std::ranges::equal(text, kShape, [](char c, char shape) {
           return shape == '-' ? c == '-' : (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

std::string Check(std::string_view identifiers) {
  return fmt::format("{:08x}", crc32_z(0, reinterpret_cast<const Bytef*>(identifiers.data()), identifiers.size()));
}

struct StoredAccount {
  Account account;
  bool checked = false;  ///< False for a file of the form before the check.
};

/// None unless the bytes are exactly two identifiers, each ending its line: a cut file has lost its last newline.
std::optional<Account> ParseIdentifiers(std::string_view bytes) {
  const std::size_t first = bytes.find('\n');
  if (first == std::string_view::npos || !bytes.ends_with('\n')) return std::nullopt;
  const std::string_view name = bytes.substr(0, first);
  const std::string_view trackingID = bytes.substr(first + 1, bytes.size() - first - 2);
  if (!IsGuid(name) || !IsGuid(trackingID)) return std::nullopt;
  return Account{std::string(name), std::string(trackingID)};
}

// The check comes first, so that a file cut short never reads as one of the older form.
std::optional<StoredAccount> ParseAccount(std::string_view bytes) {
  if (auto account = ParseIdentifiers(bytes)) return StoredAccount{std::move(*account), false};
  const std::size_t end = bytes.find('\n');
  if (end == std::string_view::npos) return std::nullopt;
  const std::string_view identifiers = bytes.substr(end + 1);
  if (bytes.substr(0, end) != Check(identifiers)) return std::nullopt;
  if (auto account = ParseIdentifiers(identifiers)) return StoredAccount{std::move(*account), true};
  return std::nullopt;
}

std::optional<StoredAccount> ReadAccount(const std::string& file) {
  const std::optional<os::FileInfo> info = os::Inspect(file);
  if (!info || info->isDirectory || info->size > kMaxAccountBytes) return std::nullopt;
  const std::optional<std::string> bytes = os::ReadFile(file, kMaxAccountBytes);
  return bytes ? ParseAccount(*bytes) : std::nullopt;
}

std::string Serialize(const Account& account) {
  const std::string identifiers = account.name + "\n" + account.trackingID + "\n";
  return Check(identifiers) + "\n" + identifiers;
}

/// Gives a file of the older form its check. Another process holding the lock may be doing the same, so this one
/// leaves it; a failed write leaves the older form, which still reads, for the next start.
void AddCheck(const std::string& file, const Account& account) {
  os::FileLock lock(file + ".lock");
  if (!lock.TryLock()) return;
  const std::optional<StoredAccount> again = ReadAccount(file);
  if (!again || again->checked || again->account != account) return;
  (void)os::WriteFileAtomically(file, Serialize(account), os::Durability::kSurvivesPowerLoss);
}

/// Whether `folder`, below `top`, holds more than folders that hold nothing. A start makes the folders of the cache
/// and of the synced fonts before it fills them, and an offline one leaves them so. What cannot be listed counts,
/// and so does a link below `top`: neither is ours to take over.
bool HoldsAnything(const std::string& top, const std::string& folder) {
  if (folder != top && !os::IsFolderWithin(top, folder)) return true;
  const auto entries = os::ListDirectory(folder);
  return !entries || std::ranges::any_of(
                         *entries, [&](const std::string& entry) { return HoldsAnything(top, folder + "/" + entry); });
}

/// A name that holds anything but empty folders counts: what stands in a folder's place is not ours to take over.
std::vector<std::string> EarlierUserData(const std::string& folder) {
  std::vector<std::string> found;
  for (const std::string_view name : kEarlierUserData) {
    std::string path = folder + std::string(name);
    if (os::NameExists(path) && HoldsAnything(path, path)) found.push_back(std::move(path));
  }
  return found;
}

/// The folder's own alert tells of these (`os::OnFolderNotWritable`, `os::OnDiskFull`), and what to do.
bool MeansFolderCannotBeWritten(const std::error_code& error) {
  return os::MeansNotWritable(error) || os::MeansDiskFull(error);
}

/// A standing without an account, with what the user removes to start over: `inTheWay` first, when there is one.
AccountStanding SignedOut(const std::string& folder, AccountStanding::Problem problem, std::string detail = {},
                          std::optional<std::string> inTheWay = std::nullopt) {
  AccountStanding standing{.problem = problem, .detail = std::move(detail)};
  if (inTheWay) standing.startOver.push_back(std::move(*inTheWay));
  std::ranges::move(EarlierUserData(folder), std::back_inserter(standing.startOver));
  return standing;
}

}  // namespace

std::string AccountFile(const std::string& folder) { return folder + "/Account"; }

std::string SetAsideAccountFile(const std::string& folder) { return AccountFile(folder) + ".damaged"; }

AccountStanding ReadOrCreateAccount(const std::string& folder) {
  using enum AccountStanding::Problem;
  const std::string file = AccountFile(folder);

  // A sound file is never replaced by another account, so reading it needs no lock.
  if (auto stored = ReadAccount(file)) {
    if (!stored->checked) AddCheck(file, stored->account);
    return {.account = std::move(stored->account)};
  }

  os::FileLock lock(file + ".lock");
  if (!lock.Lock(kAccountLockWait)) {
    // Its holder may have written a sound file and be slow to let go, waiting for the disk, say.
    if (auto stored = ReadAccount(file)) return {.account = std::move(stored->account)};
    const std::string lockFile = file + ".lock";
    if (!lock.Error() && !os::NameExists(file)) return {.problem = kLockHeld, .detail = lockFile};
    const std::string why = lock.Error()
                                ? fmt::format("cannot lock {}: {}", lockFile, lock.Error().message())
                                : fmt::format(
                                      "another Folvane on this data folder has held {} for {} seconds; quit it, or "
                                      "end it if it does not respond, and start again",
                                      lockFile, kAccountLockWait.count());
    // A damaged file stays where it is: moving it without the lock could race with whoever holds it.
    if (os::NameExists(file)) return SignedOut(folder, kDamaged, why, file);
    // What stands at the lock's name is the user's to look at, like a damaged file: also a file without the rights,
    // which the folder's own alert would take for a folder that cannot be written.
    const AccountStanding inTheWay{.problem = kNotCreated, .detail = why, .startOver = {lockFile}};
    if (os::FileLock::IsObstacle(lockFile)) return inTheWay;
    if (MeansFolderCannotBeWritten(lock.Error())) return {.problem = kFolderNotWritable, .detail = why};
    if (os::NameExists(lockFile)) return inTheWay;
    return {.problem = kNotCreated, .detail = why};
  }
  // Whoever held the lock before may have just created it.
  if (auto stored = ReadAccount(file)) return {.account = std::move(stored->account)};

  // Links are looked at, not followed: what a damaged name leads to is not ours to move.
  const std::string setAside = SetAsideAccountFile(folder);
  if (os::NameExists(file)) {
    if (os::NameExists(setAside)) return SignedOut(folder, kDamaged, setAside + " is in the way", file);
    if (const auto error = os::Rename(file, setAside)) return SignedOut(folder, kDamaged, error.message(), file);
    return SignedOut(folder, kSetAside, {}, setAside);
  }
  if (os::NameExists(setAside)) return SignedOut(folder, kSetAside, {}, setAside);
  if (AccountStanding missing = SignedOut(folder, kMissing); !missing.startOver.empty()) return missing;

  Account account{os::NewGuid(), os::NewGuid()};
  if (const auto error = os::WriteFileAtomically(file, Serialize(account), os::Durability::kSurvivesPowerLoss)) {
    std::string why = fmt::format("cannot write {}: {}", file, error.message());
    return {.problem = MeansFolderCannotBeWritten(error) ? kFolderNotWritable : kNotCreated, .detail = std::move(why)};
  }
  return {.account = std::move(account)};
}
