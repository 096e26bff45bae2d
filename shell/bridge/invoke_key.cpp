#include "shell/bridge/invoke_key.hpp"

#include <sodium.h>

#include <array>
#include <stdexcept>

namespace corvane::shell::bridge {

std::string make_invoke_key() {
  if (sodium_init() < 0) throw std::runtime_error("the random source is not available");
  std::array<unsigned char, 32> bytes{};
  randombytes_buf(bytes.data(), bytes.size());
  std::string hex(bytes.size() * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), bytes.data(), bytes.size());
  hex.pop_back();
  return hex;
}

}  // namespace corvane::shell::bridge
