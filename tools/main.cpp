// The program's entry point.
#include "core/environment.h"
#include "core/startup.h"

int main(int argc, char** argv) {
  hw::prepare_linux_environment();
  hw::install_desktop_integration_from_environment();
  auto state = hw::open_app_state(hw::default_data_dir());
  return 0;
}
