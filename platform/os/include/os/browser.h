#pragma once

#include <string>

namespace os {

/// Starts the program that `BROWSER` names, or else the desktop's opener, with the address as its one argument. No
/// shell is involved. False when it cannot be started.
bool OpenInBrowser(std::string address);

}  // namespace os
