#include "app/preferences.h"
#include <gtest/gtest.h>
TEST(Placeholder, Builds) {}
