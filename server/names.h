// Players' names on the table: 1 to 16 characters, letters, digits, spaces and -_.' only.
#pragma once
#include <string>

namespace server {

constexpr int kMostNameCharacters = 16;

// "" when `name` may stand on the table as given; else one line saying what is wrong.
std::string NameProblem(const std::string& name);

}  // namespace server
