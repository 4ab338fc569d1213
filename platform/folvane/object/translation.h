#pragma once

#include <set>
#include <string>

/// The keys that were translated although no string table has them. Each is a fault in the resources.
std::set<std::string> MissingTranslations();
