// Test names for table cases, made from their descriptions.
#pragma once

#include <cctype>
#include <string>

// Letters and digits kept, everything else an underscore (gtest allows nothing more).
inline std::string case_name(const char* what)
{
    std::string name;
    for (const char* c = what; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}
