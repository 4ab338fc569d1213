#pragma once

#include <functional>
#include <string>
#include <vector>

namespace bench {

/// One line of ./bench. Declare it at namespace scope; it is measured when its name matches the pattern.
///
///   const bench::Figure kOpen("popup_open_ms", [] { return bench::MedianMilliseconds(9, OpenPopup); });
class Figure {
 public:
  Figure(const char* name, std::function<double()> measure);
};

/// A new data folder that goes away with everything in it.
class Folder {
 public:
  Folder();
  ~Folder();
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

double Milliseconds(const std::function<void()>& work);
double MedianMilliseconds(int runs, const std::function<void()>& work);
double Median(std::vector<double> values);

}  // namespace bench
