#include "app/account.h"

#include <fmt/core.h>

#include <algorithm>
#include <stdexcept>

#include "os/file_lock.h"
#include "os/file_system.h"
#include "os/process.h"

namespace {

/// A sound file has 74 bytes, so anything much longer is damaged and need not be read.
constexpr std::uint64_t kMaxAccountBytes = 4096;

/// Creating an account takes a moment; a holder that needs longer is stuck.
constexpr std::chrono::seconds kLockWait(10);

/// "3f2a8c1e-9b4d-4e7a-8c55-0d1f6b2a9e34": what `os::NewGuid` makes, and so all that a sound file holds.
bool IsGuid(std::string_view text) {
  constexpr std::string_view kShape = "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx";
  return text.size() == kShape.size() && std::ranges::equal(text, kShape, [](char c, char shape) {
           return shape == '-' ? c == '-' : (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

/// None unless the bytes are exactly two identifiers, each ending its line: a cut file has lost its last newline.
std::optional<Account> ParseAccount(std::string_view bytes) {
  const std::size_t first = bytes.find('\n');
  if (first == std::string_view::npos || !bytes.ends_with('\n')) return std::nullopt;
  const std::string_view name = bytes.substr(0, first);
  const std::string_view trackingID = bytes.substr(first + 1, bytes.size() - first - 2);
  if (!IsGuid(name) || !IsGuid(trackingID)) return std::nullopt;
  return Account{std::string(name), std::string(trackingID)};
}

std::optional<Account> ReadAccount(const std::string& file) {
  const std::optional<os::FileInfo> info = os::Inspect(file);
  if (!info || info->isDirectory || info->size > kMaxAccountBytes) return std::nullopt;
  const std::optional<std::string> bytes = os::ReadFile(file, kMaxAccountBytes);
  return bytes ? ParseAccount(*bytes) : std::nullopt;
}

std::string Serialize(const Account& account) { return account.name + "\n" + account.trackingID + "\n"; }

}  // namespace

std::string AccountFile(const std::string& folder) { return folder + "/Account"; }

std::string SetAsideAccountFile(const std::string& folder) { return AccountFile(folder) + ".damaged"; }

AccountStanding ReadOrCreateAccount(const std::string& folder) {
  using enum AccountStanding::Problem;
  const std::string file = AccountFile(folder);

  // A sound file is never replaced, so reading it needs no lock.
  if (auto account = ReadAccount(file)) return {.account = std::move(account)};

  os::FileLock lock(file + ".lock");
  if (!lock.Lock(kLockWait)) {
    const std::string why =
        lock.Error() ? fmt::format("cannot lock {}.lock: {}", file, lock.Error().message())
                     : fmt::format(
                           "another Folvane on this data folder has held {}.lock for {} seconds; quit it, or "
                           "end it if it does not respond, and start again",
                           file, kLockWait.count());
    // A damaged file stays where it is: moving it without the lock could race with whoever holds it.
    if (os::NameExists(file)) return {.problem = kDamaged, .detail = why};
    if (os::MeansNotWritable(lock.Error())) return {.problem = kFolderNotWritable, .detail = why};
    throw std::runtime_error(fmt::format("cannot create the account {}: {}", file, why));
  }
  // Whoever held the lock before may have just created it.
  if (auto account = ReadAccount(file)) return {.account = std::move(account)};

  // Links are looked at, not followed: what a damaged name leads to is not ours to move.
  const std::string setAside = SetAsideAccountFile(folder);
  if (os::NameExists(file)) {
    if (os::NameExists(setAside)) return {.problem = kDamaged, .detail = setAside + " is in the way"};
    if (const auto error = os::Rename(file, setAside)) return {.problem = kDamaged, .detail = error.message()};
    return {.problem = kSetAside};
  }
  if (os::NameExists(setAside)) return {.problem = kSetAside};

  Account account{os::NewGuid(), os::NewGuid()};
  if (const auto error = os::WriteFileAtomically(file, Serialize(account), os::Durability::kSurvivesPowerLoss))
    throw std::runtime_error(fmt::format("cannot write {}: {}", file, error.message()));
  return {.account = std::move(account)};
}
