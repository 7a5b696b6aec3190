/*
 * Builds the error answering a command that needs state the host never registered.
 */
#include "bridge/command.h"

namespace tallowind::bridge {

std::string unregistered_state(std::string_view key, std::string_view command) {
  return "state `" + std::string(key) + "` is not registered for command `" + std::string(command) + "`";
}

}  // namespace tallowind::bridge
