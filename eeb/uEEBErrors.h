#pragma once

#include <stdexcept>

namespace eeb {

// General error of the program; its message is shown to the user as it stands.
class Exception : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Errors the eEB service raises with German sentences meant for the user.
class EEEBServiceError : public Exception {
public:
  using Exception::Exception;
};

}  // namespace eeb
