// The plain-text model description read by mdbwrite (format: README.md).
#pragma once

#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mdbwriter/model.hpp"

namespace tnet::mdb {

struct Description {
  std::unique_ptr<Model> model;
  std::vector<std::string> spoilers;  // "break" lines: see spoiled()
};

// Reads a description; throws std::runtime_error("<source>:<line>: ...").
Description parse_description(std::istream& in, std::string_view source = "<input>");
Description read_description(const std::string& path);

// The bytes of the file the description asks for (its break lines applied).
std::vector<unsigned char> render(const Description& d);

}  // namespace tnet::mdb
