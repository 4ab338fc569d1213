#include "corvex/memory_dispatcher.h"

#include <algorithm>

namespace corvex {
namespace {

MemoryDispatcher* installed = nullptr;

StringReader ReaderOf(const std::string& text) {
  return {[&text] { return text.size() + 1; },
          [&text](char* buffer) { std::copy_n(text.c_str(), text.size() + 1, buffer); }};
}

}  // namespace

std::string EndPoint::ToXML() const { return "<endPoint><id>" + id + "</id><appId>" + appId + "</appId></endPoint>"; }

ICorvexMessageDispatcher* ICorvexMessageDispatcher::GetInstance() {
  if (installed) ++installed->users_;
  return installed;
}

MemoryDispatcher::MemoryDispatcher() { installed = this; }

MemoryDispatcher::~MemoryDispatcher() { installed = nullptr; }

void MemoryDispatcher::AddEndPoint(EndPoint endPoint) {
  endPoints_.push_back(std::move(endPoint));
  if (onEndPointsChanged_) onEndPointsChanged_();
}

void MemoryDispatcher::Deliver(const std::string& payload, const std::string& errorKind) const {
  const Channel wanted = errorKind.empty() ? Channel::kMessages : Channel::kErrors;
  for (const auto& [listener, channel] : listeners_) {
    if (channel == wanted) listener->ReceiveMessage({ReaderOf(payload), ReaderOf(errorKind)});
  }
}

Result MemoryDispatcher::GetEndPoints(EndPoint& own, std::vector<EndPoint>& others) const {
  own = {.id = "self", .appId = "Folvane"};
  others = endPoints_;
  return result_;
}

Result MemoryDispatcher::DispatchMessage(const SuiteMessage& message) {
  if (result_ == Result::kSuccess) sent_.push_back(message);
  return result_;
}

}  // namespace corvex
