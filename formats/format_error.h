// The error every reader of a stored format reports: where and which rule broke.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <utility>

namespace tavimore::formats {

class FormatError : public std::runtime_error {
public:
  FormatError(std::size_t offset, std::string rule)
      : std::runtime_error("offset " + std::to_string(offset) + ": " + rule), offset_(offset),
        rule_(std::move(rule)) {}

  std::size_t offset() const { return offset_; }
  const std::string &rule() const { return rule_; }

private:
  std::size_t offset_;
  std::string rule_;
};

} // namespace tavimore::formats
