/*
 * Replays the kept cases of each target, and twelve random mutations of each case, and expects Try
 * not to throw. One target serves all cases of a folder, so state that leaks from one input to the
 * next is exercised as well.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "os/file_system.h"
#include "targets.h"

namespace {

constexpr int kMutationsPerCase = 12;

/// Overwrites a byte, cuts a piece out, or repeats one.
std::string Mutated(std::string bytes, std::mt19937& random) {
  // An empty string has no position to pick, and the remainder by its size would be undefined.
  if (bytes.empty()) return bytes;
  const std::size_t at = random() % bytes.size();
  const std::size_t length = 1 + random() % 16;
  switch (random() % 3) {
    case 0: return bytes.replace(at, 1, 1, static_cast<char>(random()));
    case 1: return bytes.erase(at, length);
    default: return bytes.insert(at, bytes.substr(at, length));
  }
}

using BadInput = testing::TestWithParam<std::string>;

TEST_P(BadInput, TheKeptCasesAndTheirNeighboursDoNoHarm) {
  const std::string folder = CASES_FOLDER + GetParam() + "/";
  std::vector<std::string> names = os::ListDirectory(folder).value();
  // The listing's order is not relied on: with the fixed seed below, sorted names give each case
  // the same mutations on every run.
  std::ranges::sort(names);
  ASSERT_FALSE(names.empty());

  const auto target = bad_input::MakeTarget(GetParam());
  std::mt19937 random(1);
  for (const std::string& name : names) {
    const std::string bytes = test::Contents(folder + name);
    EXPECT_NO_THROW(target->Try(bytes)) << name;
    for (int i = 0; i < kMutationsPerCase; ++i) {
      const std::string mutated = Mutated(bytes, random);
      // The bytes are printed because a mutation exists nowhere else and could not be kept as a
      // case otherwise.
      EXPECT_NO_THROW(target->Try(mutated)) << testing::PrintToString(mutated);
    }
  }
}

// Each name is both a folder of cases and a name that MakeTarget knows.
INSTANTIATE_TEST_SUITE_P(Stress, BadInput, testing::Values("families", "all_fonts", "lookup_maps", "preferences"),
                         [](const auto& test) { return test.param; });

}  // namespace
