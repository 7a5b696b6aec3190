#pragma once
// Record identifiers: random version-4 UUIDs in their hyphenated lower-case text form.

#include <string>

#include "common/result.h"

namespace tallowind {

// A new identifier from the system's random source; an error text when no random bytes can be had,
// never a predictable id.
Result<std::string> new_uuid_v4();

}  // namespace tallowind
