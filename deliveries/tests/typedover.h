// The fixture of the deliveries' window tests: the user's typing over an entry and keys, as the
// master-data fixture has them.
#pragma once

#include "masterdata/tests/masterdatafixture.h"

namespace deliveriestest {

// The master-data fixture, whose typing over an entry and keys the deliveries' window tests use.
using TypingTest = mdtest::MasterTest;

} // namespace deliveriestest
