#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "folvane/zut/interfaces.h"
#include "folvane/zut/procs.h"

/// The host's own side of ZUT. Any thread.
namespace zut {

/// Takes a table away, as a host without it would be, and moves the unregister counter.
void Withdraw(const ZUTInterface& table);

/// Publishes every table of the host, also withdrawn ones.
void PublishAll();

/// How often clients have called the fetcher.
std::size_t FetchCount();

/// The latest errors that clients reported, oldest first.
std::vector<std::string> ReportedErrors();

/// Bytes that stay readable as long as `owner` lives.
struct SharedBytes {
  std::shared_ptr<const void> owner;
  std::string_view bytes;
};

/// The font file behind an engine font dictionary. Empty once its data store has given the bytes up.
SharedBytes FontBytesOf(SVObject* dictionary);

/// Keeps an engine object alive.
std::shared_ptr<SVObject> Hold(SVObject* object);

}  // namespace zut
