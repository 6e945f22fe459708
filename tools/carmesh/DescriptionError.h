#pragma once
// The error a broken car description raises: names the file, the field (a dotted path such as
// "wheels.radius") and what is wrong with it.

#include <stdexcept>
#include <string>

namespace carmesh {

class DescriptionError : public std::runtime_error {
 public:
  DescriptionError(std::string file, std::string field, const std::string& message)
      : std::runtime_error(file + ": " + (field.empty() ? std::string() : field + ": ") + message),
        file_(std::move(file)),
        field_(std::move(field)) {}

  const std::string& file() const { return file_; }
  const std::string& field() const { return field_; }

 private:
  std::string file_;
  std::string field_;
};

}  // namespace carmesh
