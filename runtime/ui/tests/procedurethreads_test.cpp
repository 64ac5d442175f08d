#include "runtime/ui/procedurethreads.h"
#include <gtest/gtest.h>
