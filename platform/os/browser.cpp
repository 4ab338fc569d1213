/*
 * Hands an address to the program that `BROWSER` names, or else to `xdg-open`; true means only
 * that it was started.
 */
#include "os/browser.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "os/process.h"

bool os::OpenInBrowser(std::string address) {
  std::string program = GetEnvironment("BROWSER").value_or("xdg-open");
  // No shell reads the address, so it stays one argument.
  char* const arguments[] = {program.data(), address.data(), nullptr};
  pid_t child = 0;
  if (posix_spawnp(&child, program.c_str(), nullptr, nullptr, arguments, environ) != 0) return false;
  // A browser may run for longer than this process.
  std::thread([child] { waitpid(child, nullptr, 0); }).detach();
  return true;
}
