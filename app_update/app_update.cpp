#include "app_update/app_update.hpp"
