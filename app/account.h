#pragma once

#include <optional>
#include <string>

/// Who the stand-in cloud services know the user of a data folder as. Its file, "Account" in the data folder, holds
/// the name and then the tracking identifier, each as `os::NewGuid` makes it and on a line of its own.
struct Account {
  std::string UserID() const { return name + "@nimbra.invalid"; }

  std::string name;
  std::string trackingID;
};

/// What the data folder says of its account.
struct AccountStanding {
  enum class Problem {
    kNone,
    kSetAside,  ///< The file was damaged and is kept beside, now or at an earlier start.
    kDamaged,   ///< The file is damaged and could not be set aside; `detail` says why.
    /// There is no file, and none can be made in a folder that cannot be written (`os::OnFolderNotWritable` tells).
    kFolderNotWritable,
  };

  /// None when there is a problem: a damaged account gets no successor by itself, because a new user would take
  /// the old one's activated fonts and cache with it.
  std::optional<Account> account;
  Problem problem = Problem::kNone;
  std::string detail;
};

/// The account file of `folder`, and the name that a damaged one is kept under.
std::string AccountFile(const std::string& folder);
std::string SetAsideAccountFile(const std::string& folder);

/// Reads the account of `folder`, creating it on the very first start. Of all the processes that start on one folder
/// at once, one decides and the others read its decision. A damaged file is set aside, or left alone when the lock
/// cannot be had; no account is created while the set-aside one exists, so that the user can still put a sound copy
/// back. Any thread; throws
/// `std::runtime_error` with a message for the user when there is no account and none can be created, but for a
/// folder that cannot be written.
AccountStanding ReadOrCreateAccount(const std::string& folder);
