// Prints the script the shell injects at document start, for a page origin and an invoke key
// given on the command line, so that tests can run the very script the shell ships:
//   corvane_bridge_script <page origin> <invoke key>
#include <iostream>

#include "shell/bridge/bridge_script.hpp"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: corvane_bridge_script <page origin> <invoke key>\n";
    return 2;
  }
  std::cout << corvane::shell::bridge::bridge_script(argv[2], argv[1]);
  return 0;
}
