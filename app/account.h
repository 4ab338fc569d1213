#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

/// Who the stand-in cloud services know the user of a data folder as. Its file, "Account" in the data folder, holds
/// on lines of their own the check, then the name and then the tracking identifier, the last two as `os::NewGuid`
/// makes them. The check is the CRC-32 of the two lines after it, as eight lower-case hexadecimal digits, so that a
/// damaged identifier is not taken for another user. A file of the two identifiers alone, as written before there was
/// a check, is read as well and is given its check when it can be.
struct Account {
  std::string UserID() const { return name + "@nimbra.invalid"; }

  bool operator==(const Account&) const = default;

  std::string name;
  std::string trackingID;
};

/// What the data folder says of its account.
struct AccountStanding {
  enum class Problem {
    kNone,
    kSetAside,  ///< The file was damaged and is kept beside, now or at an earlier start.
    kDamaged,   ///< The file is damaged and could not be set aside; `detail` says why.
    kMissing,   ///< There is no file, though the folder holds what an earlier user left.
    kLockHeld,  ///< There is no file, and another process held the lock for all of `kAccountLockWait`.
    /// There is no file, and none could be made, though the folder can be written: what stands at the lock's name
    /// cannot be locked, or the file could not be written. `detail` says why; `startOver` names what is in the way.
    kNotCreated,
    /// There is no file, and none can be made in a folder that cannot be written or on a full disk
    /// (`os::OnFolderNotWritable` and `os::OnDiskFull` tell).
    kFolderNotWritable,
  };

  /// None when there is a problem: a damaged or missing account gets no successor by itself, because a new user
  /// would take the old one's activated fonts and cache with it.
  std::optional<Account> account;
  Problem problem = Problem::kNone;
  std::string detail;
  /// What the user removes to start over as a new user: a damaged or set-aside file, and what an earlier user left.
  std::vector<std::string> startOver;
};

/// How long a start waits for another one that is creating the account; a holder that needs longer is stuck.
inline constexpr std::chrono::seconds kAccountLockWait(10);

/// The account file of `folder`, and the name that a damaged one is kept under.
std::string AccountFile(const std::string& folder);
std::string SetAsideAccountFile(const std::string& folder);

/// Reads the account of `folder`, creating it on the very first start: when the folder holds neither an account nor
/// anything of an earlier user (the cloud client's cache and the synced fonts, the service's record of its users).
/// Of all the processes that start on one folder at once, one decides and the others read its decision. A damaged
/// file is set aside, or left alone when the lock cannot be had; no account is created while the set-aside one or an
/// earlier user's data exists, so that the user can still put a sound copy back. Any thread; nothing here throws, so
/// that the user is told in the window whatever keeps the account from being read or made.
AccountStanding ReadOrCreateAccount(const std::string& folder);
