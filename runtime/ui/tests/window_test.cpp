#include "runtime/ui/window.h"
#include <gtest/gtest.h>
