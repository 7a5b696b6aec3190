#pragma once
// Identifiers of new rows.

#include <string>

namespace tallowind {

// A new random version-4 UUID in hyphenated lower-case text.
std::string new_uuid_v4();

}  // namespace tallowind
