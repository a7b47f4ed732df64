// A project descriptor or a record it leads to that the runtime cannot accept.
#pragma once

#include <stdexcept>
#include <string>

namespace formsrt {

class ProjectError : public std::runtime_error {
public:
  ProjectError(const std::string &record, const std::string &rule)
      : std::runtime_error(record + ": " + rule) {}
};

} // namespace formsrt
