#include <gtest/gtest.h>
TEST(RecordFile, Builds) {}
