/*
 * Logs an event and its value under "OnContextUI", or does nothing if the session has no analytics
 * service.
 */
#pragma once

#include <string>

#include "folvane/object/session.h"

inline void LogOnContextUI(std::string event, std::string value) {
  if (const Ref analytics = QuerySession<IAnalytics>())
    analytics->Log({"OnContextUI", std::move(event), std::move(value)});
}
