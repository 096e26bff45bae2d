#include "shell/app.hpp"
#include "shell/page_table.hpp"

int main(int argc, char** argv) {
  return corvane::shell::run_app(argc, argv, corvane::shell::embedded_page_table());
}
