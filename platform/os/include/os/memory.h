#pragma once

#include <cstddef>

namespace os {

/// A hint for megabytes that were just allocated and are about to be filled: large pages spare most of the page
/// faults, which can cost more than the filling. Changes no byte. Any thread.
void PreferLargePages(void* memory, std::size_t size);

/// The same hint for the first tens of megabytes that the process will allocate. For the start of `main`.
void StartHeapInLargePages();

}  // namespace os
